#pragma once

#include "Recognition/TextRecognitionPiece.h"

#include <exception>
#include <functional>
#include <QImage>
#include <string>

// A recognition that could not be made: the language data cannot be loaded, or the engine failed.
// Never stands for "no text"; an image without text is an empty result.
class RecognitionError : public std::exception {
public:
    enum Kind { languageUnavailable, engineFailed };

    // `detail` names what failed (the language set for languageUnavailable).
    RecognitionError(Kind kind, QString detail = {});
    Kind kind() const { return m_kind; }
    QString detail() const { return m_detail; }
    // The user-facing message in the interface language.
    QString errorDescription() const;
    // English, for the command protocol and logs.
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    Kind m_kind;
    QString m_detail;
    std::string m_what;
};

namespace TextRecognition {

// The language sets of the passes: one request reads Simplified+English and Traditional+English
// side by side, and English alone for the Latin pass.
enum class Languages { simplifiedEnglish, traditionalEnglish, english };

// What one pass read. `confidence` (0 to 100) is the mean over the recognised characters, so that
// two readings of the same image can be compared.
struct Reading {
    Pieces pieces;
    double confidence = 0;
};

// Answers true once the request a pass belongs to is cancelled; polled while the pass runs.
using CancelCheck = std::function<bool()>;

// One recogniser: reads an image (already turned upright) in one language set. Tests put a fake
// in its place.
class Engine {
public:
    virtual ~Engine() = default;
    // Runs on several threads at once. Pieces with empty or blank text are left out. Returns early
    // when `cancelled` answers true (the caller then ignores the reading). Throws RecognitionError.
    virtual Reading read(const QImage &image, Languages languages, const CancelCheck &cancelled) = 0;
};

} // namespace TextRecognition
