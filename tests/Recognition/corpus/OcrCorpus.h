#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QString>

// A corpus of rendered text pages for measuring recognition, made on the spot with QPainter and
// the Noto CJK fonts, so the accuracy test and the benchmark read the very same pixels.
namespace OcrCorpus {

enum class Script { simplified, traditional, english, mixed };

struct Page {
    QString name; // e.g. "sc-16px@2x-dark-2col"
    QImage image; // device pixels
    QString truth; // paragraphs separated by "\n", columns left to right
    Script script = Script::simplified;
    int pixelSize = 16; // logical font size
    int scale = 1;
    bool dark = false;
    int columns = 1;
    bool screen = false; // a screenshot-like page of screens(), not a plain one of pages()
};

// Every combination of script, scale, light and dark and one or two columns, with the font size
// stepping through 13 to 20 px. Needs a QGuiApplication. Deterministic.
QList<Page> pages();

// Screenshot-like pages: settings, chat, code, table, mail and file-list windows in Simplified,
// Traditional, English and mixed text, light and dark, 12 to 16 px. Needs a QGuiApplication.
QList<Page> screens();

// The sample sentences of a script; the Simplified and Traditional lists are the same sentences,
// character by character.
QStringList sentences(Script script);

// Each character whose Simplified and Traditional forms differ, mapped to its other form.
const QHash<QChar, QChar> &otherScriptForms();

QString scriptName(Script script);

} // namespace OcrCorpus
