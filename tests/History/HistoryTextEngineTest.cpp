// The history's recogniser: one reading, the top lines first, within a budget of processor time.
#include "History/HistoryTextEngine.h"

#include <ctime>
#include <utility>
#include <gtest/gtest.h>

using namespace TextRecognition;

namespace {

std::int64_t threadCpu()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return std::int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

void spend(std::chrono::nanoseconds cost)
{
    for (const std::int64_t until = threadCpu() + cost.count(); threadCpu() < until;) {}
}

// Reads each line as its index and spends `perCall` of processor time per call, and `start` once
// to start, when first used unless prepared.
struct CostlyEngine : Engine {
    std::chrono::nanoseconds perCall;
    std::chrono::nanoseconds start;
    bool started = false;
    QList<Languages> calls;
    explicit CostlyEngine(std::chrono::nanoseconds cost, std::chrono::nanoseconds start = {})
        : perCall(cost), start(start)
    {}
    void prepare(Languages) override
    {
        if (!std::exchange(started, true))
            spend(start);
    }
    QList<QRectF> findLines(const QImage &, const CancelCheck &) override
    {
        prepare(Languages::english);
        QList<QRectF> lines;
        for (int i = 0; i < 30; ++i)
            lines.append(QRectF(0, i / 30.0, 1, 1 / 30.0));
        return lines;
    }
    Reading read(const QImage &, const QList<QRectF> &lines, Languages languages, const CancelCheck &) override
    {
        calls << languages;
        spend(perCall);
        Reading r;
        for (const QRectF &line : lines) {
            r.pieces.append(Piece{line, QString::number(qRound(line.top() * 30))});
            r.confidences.append(90);
        }
        return r;
    }
};

} // namespace

TEST(HistoryTextEngine, ReadsTheTopLinesOnceWithinItsBudget)
{
    using namespace std::chrono;
    // Starting the engine costs more than the whole budget, and is not charged to the capture.
    CostlyEngine costly(milliseconds(4), milliseconds(30));
    HistoryTextEngine engine(costly, milliseconds(10));
    const QImage image(8, 8, QImage::Format_RGB32);
    const auto never = [] { return false; };
    const QList<QRectF> lines = engine.findLines(image, never);
    ASSERT_EQ(lines.size(), 30);

    // Other scripts are never read.
    for (Languages other : {Languages::traditionalEnglish, Languages::traditional, Languages::simplified}) {
        const Reading none = engine.read(image, lines.mid(0, 3), other, never);
        EXPECT_EQ(none.pieces.size(), 3);
        EXPECT_TRUE(std::ranges::all_of(none.pieces, [](const Piece &p) { return p.text.isEmpty(); }));
    }
    EXPECT_TRUE(costly.calls.isEmpty());

    // Three calls of six lines spend the budget; the rest come back empty, in their places.
    const Reading first = engine.read(image, lines, Languages::simplifiedEnglish, never);
    ASSERT_EQ(first.pieces.size(), 30);
    ASSERT_EQ(first.confidences.size(), 30);
    EXPECT_EQ(costly.calls.size(), 3);
    EXPECT_EQ(first.pieces[17].text, "17");
    EXPECT_EQ(first.pieces[17].box, lines[17]);
    EXPECT_TRUE(first.pieces[18].text.isEmpty());
    EXPECT_EQ(first.pieces[29].box, lines[29]);

    // The next request starts with a fresh budget.
    engine.findLines(image, never);
    EXPECT_EQ(engine.read(image, lines.mid(0, 6), Languages::simplifiedEnglish, never).pieces[5].text, "5");
}
