#pragma once

#include "Recognition/TextRecognitionEngine.h"

#include <atomic>
#include <chrono>

// The recogniser for the history's search text, which runs unasked after every capture, so its
// cost is bounded: the lines are found and read once, in Simplified Chinese with English, by the
// engine it wraps, from the top of the capture down until `budget` of processor time is spent
// (starting the engines is not counted); the lines left over, and the further readings that tell
// the script apart or rescue a line taken for Latin (Traditional, Chinese alone), are answered
// empty. Recognising text on request still reads every line in every script.
//
// One request at a time: the budget is counted from the request's findLines.
class HistoryTextEngine : public TextRecognition::Engine {
public:
    static constexpr std::chrono::milliseconds defaultBudget{1100};

    explicit HistoryTextEngine(TextRecognition::Engine &engine, std::chrono::nanoseconds budget = defaultBudget)
        : m_engine(engine), m_budget(budget)
    {}

    QList<QRectF> findLines(const QImage &image, const TextRecognition::CancelCheck &cancelled) override;
    TextRecognition::Reading read(const QImage &image, const QList<QRectF> &lines, TextRecognition::Languages languages,
                                  const TextRecognition::CancelCheck &cancelled) override;
    void prepare(TextRecognition::Languages languages) override { m_engine.prepare(languages); }

    // The one the history uses, over the shared engine.
    static HistoryTextEngine &shared();

private:
    TextRecognition::Engine &m_engine;
    std::chrono::nanoseconds m_budget;
    std::atomic<std::int64_t> m_spent = 0; // nanoseconds of processor time in this request
};
