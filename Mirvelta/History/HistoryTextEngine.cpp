#include "History/HistoryTextEngine.h"

#include "Recognition/TextRecognitionTesseract.h"

#include <ctime>

using TextRecognition::Languages;

namespace {

// Lines read in one call: each call turns the whole image grey once, so not one by one.
constexpr qsizetype linesPerCall = 6;

std::int64_t threadCpuNanoseconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return std::int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

} // namespace

QList<QRectF> HistoryTextEngine::findLines(const QImage &image, const TextRecognition::CancelCheck &cancelled)
{
    // Starting the engines (seconds on a slow machine, again after every idle minute) is not the
    // capture's work: counted, it would leave the capture unread.
    m_engine.prepare(Languages::simplifiedEnglish);
    const std::int64_t start = threadCpuNanoseconds();
    QList<QRectF> lines = m_engine.findLines(image, cancelled);
    m_spent = threadCpuNanoseconds() - start;
    return lines;
}

TextRecognition::Reading HistoryTextEngine::read(const QImage &image, const QList<QRectF> &lines, Languages languages,
                                                 const TextRecognition::CancelCheck &cancelled)
{
    TextRecognition::Reading out;
    const bool reads = languages == Languages::simplifiedEnglish || languages == Languages::english;
    for (qsizetype at = 0; at < lines.size(); at += linesPerCall) {
        const QList<QRectF> part = lines.mid(at, linesPerCall);
        if (reads && m_spent.load() < m_budget.count()) {
            const std::int64_t start = threadCpuNanoseconds();
            const TextRecognition::Reading reading = m_engine.read(image, part, languages, cancelled);
            m_spent += threadCpuNanoseconds() - start;
            out.pieces += reading.pieces;
            out.confidences += reading.confidences;
            continue;
        }
        for (const QRectF &line : part) {
            out.pieces.append(TextRecognition::Piece{line, {}});
            out.confidences.append(-1);
        }
    }
    return out;
}

HistoryTextEngine &HistoryTextEngine::shared()
{
    static HistoryTextEngine engine(TextRecognition::TesseractEngine::shared());
    return engine;
}
