#pragma once

#include "Localization/UserFacingError.h"
#include "Recognition/TextRecognitionPiece.h"

#include <exception>
#include <functional>
#include <QImage>
#include <string>

// A recognition that could not be made: the language data cannot be loaded, or the engine failed.
// Never stands for "no text"; an image without text is an empty result.
class RecognitionError : public UserFacingError {
public:
    enum Kind { languageUnavailable, engineFailed };

    // `detail` names what failed (the language set for languageUnavailable).
    RecognitionError(Kind kind, QString detail = {});
    Kind kind() const { return m_kind; }
    QString detail() const { return m_detail; }
    // The user-facing message in the interface language.
    QString errorDescription() const override;
    // English, for the command protocol and logs.
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    Kind m_kind;
    QString m_detail;
    std::string m_what;
};

namespace TextRecognition {

// The language sets a line can be read in: Chinese of one script with English (the first
// reading), English alone (the Latin pass), and Chinese of one script alone (for a line that the
// first reading took for Latin although it looks like Chinese).
enum class Languages { simplifiedEnglish, traditionalEnglish, english, simplified, traditional };

// What one pass read: one piece per line it was given, in the same order and with the same box
// (its text may be empty), and how sure the engine was of each (0 to 100, -1 for an empty one);
// the words of each piece where the engine gives them (the list may be shorter).
struct Reading {
    Pieces pieces;
    QList<double> confidences;
    QList<Words> words;
};

// Answers true once the request a pass belongs to is cancelled; polled while the pass runs.
using CancelCheck = std::function<bool()>;

// One recogniser for images already turned upright. Both calls run on several threads at once,
// return early when `cancelled` answers true (the caller then ignores the result) and throw
// RecognitionError. Tests put a fake in its place.
class Engine {
public:
    virtual ~Engine() = default;
    // The boxes of the image's text lines, normalised, in no particular order.
    virtual QList<QRectF> findLines(const QImage &image, const CancelCheck &cancelled) = 0;
    // Reads each of `lines` (boxes from findLines) on its own.
    virtual Reading read(const QImage &image, const QList<QRectF> &lines, Languages languages,
                         const CancelCheck &cancelled) = 0;
    // Starts what finding lines and reading in `languages` need, so that their calls then spend
    // their time on the work alone.
    virtual void prepare(Languages languages) { (void)languages; }
};

// True on the threads of background requests (the history's own reading), whose started engines
// are worth less than the memory they hold.
bool onBackgroundThread();

} // namespace TextRecognition
