#pragma once

#include "Recognition/TextRecognitionEngine.h"
#include "Recognition/TextRecognitionScript.h"

#include <QImage>
#include <QList>
#include <set>
#include <utility>

class QThreadPool;

// The page's script, voted over its lines read in both scripts, and each line's reading in it.
namespace TextRecognition {

// Confidence points by which one model's reading of a line counts fully for its script in the
// page's vote, and by which the other script's reading must be surer to be taken instead.
constexpr double kSurerReading = 10;

ChineseScript otherScript(ChineseScript script);

// The page's vote so far, over the lines read in both scripts.
struct PageVote {
    double votes = 0, confidenceS = 0, confidenceT = 0;
    QList<LineScript> evidence; // of each line counted, in the order counted
    std::set<std::pair<QString, QString>> voted;

    bool isTraditional() const;
};

// Counts line `i`, read in both scripts, in the page's vote (`grey`: the page in grey levels).
void countInVote(PageVote &page, const QImage &grey, const Reading &simplified, const Reading &traditional,
                 qsizetype i);

// Each Chinese line in the script of the page, voted over its lines: both readings weigh alike,
// whichever was made first, and the confidences alone decide only when nothing else tells. A line
// with strong evidence of its own keeps its script; a line that the other script's model read
// clearly better (or read as Chinese where this one saw none, or where this one misread a glyph as
// a character of the other script) takes that reading, written in its script, so no line comes
// out in the other script for want of a reading. Where the two read different characters, not
// forms, the ink of the line in `grey` (the page in grey levels) may keep or take one (see
// looksLikeOther).
// Lines of `chinese` read in both scripts (the vote counted them in that order) take their script's
// reading; the others keep their first one (`first`: of each line of the page).
Pieces chooseScript(const QImage &grey, const Reading &simplified, const Reading &traditional, const Pieces &first,
                    const QList<qsizetype> &chinese, const PageVote &page);

// The pieces of `first` (the page's first readings) in the page's script: the lines of `inBoth`
// as chooseScript takes them, and the labels quoted in the others read again in Chinese alone in
// the page's script. Where no line told the scripts apart, those labels read in both scripts vote.
Pieces inPageScript(Engine &engine, const QImage &grey, const Reading &simplified, const Reading &traditional,
                    const Reading &first, const QList<qsizetype> &inBoth, PageVote vote, bool inBackground,
                    QThreadPool &pool, const CancelCheck &cancelled);

} // namespace TextRecognition
