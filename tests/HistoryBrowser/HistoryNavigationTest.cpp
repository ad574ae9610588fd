// Moving the selection: by rows and across in the grid, along the strip in the carousel.
#include "HistoryBrowserTestSupport.h"

using namespace browsertest;

namespace {

// Days of 7, 9, 3 and 2 captures, newest day first, read as the grid reads them.
class Navigation : public BrowserFixture {
protected:
    void SetUp() override
    {
        tz = std::make_unique<ScopedEnv>("TZ", "UTC");
        tzset();
        QList<Shot> shots;
        for (int day = 0; day < 4; ++day)
            for (int i = 0; i < sizes[day]; ++i)
                shots << Shot{day * 24 * 60 + i + 1};
        seed(shots);
        m = model();
    }
    void TearDown() override
    {
        m.reset();
        tz.reset();
        tzset();
    }
    QUuid at(int day, int position) const { return m->gridSections()[day].entries[position].id; }
    std::pair<int, int> place() const
    {
        for (int d = 0; d < m->gridSections().size(); ++d)
            for (int p = 0; p < m->gridSections()[d].entries.size(); ++p)
                if (m->gridSections()[d].entries[p].id == m->selectedID())
                    return {d, p};
        return {-1, -1};
    }

    static constexpr int sizes[4] = {7, 9, 3, 2};
    std::unique_ptr<ScopedEnv> tz;
    std::unique_ptr<HistoryBrowserModel> m;
};

} // namespace

TEST_F(Navigation, RowsAndColumnsInTheGrid)
{
    ASSERT_EQ(m->gridSections().size(), 4);
    enum Op { down, up, right, left };
    struct Case {
        int columns;
        Op op;
        std::pair<int, int> from, to;
    };
    const QList<Case> cases{
        {3, down, {0, 4}, {0, 6}}, // a shorter last row gives its last entry
        {3, down, {0, 5}, {0, 6}}, {3, down, {0, 2}, {0, 5}},
        {3, down, {0, 6}, {1, 0}}, // into the next day's first row
        {3, down, {2, 2}, {3, 1}}, // a next day of two: its last entry
        {3, down, {3, 1}, {3, 1}}, // the last row of the last day
        {3, up, {1, 2}, {0, 6}}, // the previous day's last row is a single entry
        {3, up, {2, 2}, {1, 8}}, // the previous day of nine ends its last row in column 2
        {3, up, {0, 1}, {0, 1}}, // the first row of the first day
        {3, up, {1, 4}, {1, 1}},   {1, down, {0, 6}, {1, 0}}, // one column: one entry at a time, across days
        {1, up, {1, 0}, {0, 6}},   {3, right, {0, 6}, {1, 0}}, // reading order crosses rows and days
        {3, left, {1, 0}, {0, 6}}, {3, right, {3, 1}, {3, 1}},
        {3, left, {0, 0}, {0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.columns << " op " << c.op << " from " << c.from.first << ","
                                        << c.from.second);
        m->gridColumns = c.columns;
        m->setSelectedID(at(c.from.first, c.from.second));
        switch (c.op) {
        case down: m->moveInGridRows(1); break;
        case up: m->moveInGridRows(-1); break;
        case right: m->moveInGrid(1); break;
        case left: m->moveInGrid(-1); break;
        }
        EXPECT_EQ(place(), c.to);
    }
}

TEST_F(Navigation, WithoutAShownSelectionTheMovesStartAtTheNewest)
{
    const QList<HistoryEntry> shown = m->shown();
    struct Case {
        std::function<void()> move;
        QUuid expected;
    };
    const QList<Case> cases{
        {[this] { m->moveInGrid(1); }, shown[shown.size() - 2].id},
        {[this] { m->moveInGrid(-1); }, shown.last().id},
        {[this] { m->moveInGridRows(1); }, shown.last().id},
        {[this] { m->moveInGridRows(-1); }, shown.last().id},
        {[this] { m->move(1); }, shown.last().id},
        {[this] { m->move(-1); }, shown[shown.size() - 2].id},
    };
    for (qsizetype i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        m->setSelectedID(QUuid::createUuid()); // a capture no longer shown
        EXPECT_FALSE(m->selectedIndex());
        cases[i].move();
        EXPECT_EQ(m->selectedID(), cases[i].expected);
    }
}

TEST_F(Navigation, TheCarouselStepsStopAtBothEnds)
{
    const QList<HistoryEntry> shown = m->shown();
    m->setSelectedID(shown.last().id);
    m->move(1);
    EXPECT_EQ(m->selectedIndex(), shown.size() - 1);
    m->move(-1);
    EXPECT_EQ(m->selectedIndex(), shown.size() - 2);
    m->setSelectedID(shown.first().id);
    m->move(-1);
    EXPECT_EQ(m->selectedIndex(), 0);
}

TEST_F(Navigation, NothingShownMovesNothing)
{
    m->setQuery("no capture has this text");
    m->move(1);
    m->moveInGrid(1);
    m->moveInGridRows(1);
    EXPECT_FALSE(m->selectedID());
    EXPECT_FALSE(m->selectedIndex());
}
