#pragma once

#include <QString>
#include <QtGlobal>

// How well a reading matches the truth: character errors (edit distance with white space left
// out, so wrapping and spacing do not count) and script choice (of the characters whose Simplified
// and Traditional forms differ, how many were read in the form the truth has).
struct OcrScore {
    qsizetype errors = 0;
    qsizetype length = 0;
    qsizetype scriptRight = 0;
    qsizetype scriptCharacters = 0;

    double characterErrorRate() const { return length ? double(errors) / double(length) : 0; }
    double scriptAccuracy() const { return scriptCharacters ? double(scriptRight) / double(scriptCharacters) : 1; }
    OcrScore &operator+=(const OcrScore &o);

    // With `foldPunctuation`, full-width punctuation and forms count as their ASCII look-alikes
    // ("，" as ",", "。" as "."), so a reading is not charged for the width of a comma.
    static OcrScore of(const QString &truth, const QString &reading, bool foldPunctuation = false);
};
