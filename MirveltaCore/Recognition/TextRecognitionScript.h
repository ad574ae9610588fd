#pragma once

#include "Recognition/TextRecognitionPiece.h"

#include <QImage>
#include <QRect>
#include <QString>

// Which Chinese script a text is written in, judged by the characters that only one of the two
// scripts uses (from OpenCC's character tables: 发 and 發, 会 and 會), not by how sure a model was.
namespace TextRecognition {

enum class ChineseScript { unknown, simplified, traditional };

struct ScriptEvidence {
    int simplified = 0; // characters written only in Simplified Chinese
    int traditional = 0; // characters written only in Traditional Chinese
    ChineseScript verdict() const
    {
        return simplified > traditional   ? ChineseScript::simplified
               : traditional > simplified ? ChineseScript::traditional
                                          : ChineseScript::unknown;
    }
    ScriptEvidence &operator+=(const ScriptEvidence &o)
    {
        simplified += o.simplified;
        traditional += o.traditional;
        return *this;
    }
};

ScriptEvidence scriptEvidence(const QString &text);

// `text` in the forms of `script` (Taiwan forms for Traditional), word by word as OpenCC converts;
// unchanged for `unknown` or when the conversion tables cannot be loaded.
QString inScript(const QString &text, ChineseScript script);

// What two readings of one line, by the Simplified model and by the Traditional model, say of the
// script of its ink; above 0 for Traditional, below for Simplified. Neither depends on which model
// read first.
struct LineScript {
    // Characters of one script alone that the other script's model read anyway: it could only
    // have seen them in the ink. One per character.
    double crossed = 0;
    // Where the readings hold the two forms of a word, the model that was surer of its form: from
    // -1 to 1 per word.
    double surer = 0;
    // Those of them that the other model read too: where it read another character instead, the
    // first one may have misread a glyph as a character that happens to be of one script (洁 for 許).
    double crossedByBoth = 0;
};
// Whether two readings of one text, by the Simplified and the Traditional model, hold mostly the
// same ideographs once written in one script, and somewhere the two forms of one: they differ in
// forms rather than in what was read (a misread glyph of one script is no evidence of it).
bool readsTwoFormsOfOneText(const QString &simplified, const QString &traditional);
// `confidenceS` and `confidenceT` are the models' confidences of the whole line.
LineScript lineScript(const QString &simplified, const Words &wordsOfSimplified, double confidenceS,
                      const QString &traditional, const Words &wordsOfTraditional, double confidenceT);

// Whether the ink of `line` in `grey` (grey levels of the page) looks more like `traditional` than
// like `simplified`, two readings of it: from 1 (it does) to -1 (it looks like `simplified`). For
// each place where the readings hold the two forms of a character, the ink in that character's
// cell is set beside both forms drawn in the common CJK font styles, and the form it is more like
// in its likest style wins. 0 when the readings are not both ideographs alone, one for one, or
// hold no pair of forms, or there are no fonts to draw with.
double looksTraditional(const QImage &grey, const QRect &line, const QString &simplified, const QString &traditional);

// The same for a whole line (box normalised to the page) read by both models: judged whole when
// its readings are ideographs alone, else by its words that are.
double looksTraditional(const QImage &grey, const QRectF &line, const QString &simplified,
                        const Words &wordsOfSimplified, const QString &traditional, const Words &wordsOfTraditional);

// How much more the ink of `line` (normalised to the page `grey`) looks like `other` than like
// `mine`, two readings of it of as many ideographs alone, both written in `script`, where they read
// characters that are no forms of one another (步 and 縣): from -1 to 1, and 0 where they differ only
// in forms or are not such readings.
double looksLikeOther(const QImage &grey, const QRectF &line, const QString &mine, const QString &other,
                      ChineseScript script);

} // namespace TextRecognition
