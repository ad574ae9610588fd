// Moving the selection with the keys and the wheel.
#include "HistoryBrowser/HistoryBrowserModel.h"

#include <algorithm>

namespace {

// Stops at both ends: from 8 of 10, a step of 5 gives 9; from 2, a step of -5 gives 0. `count`
// must be at least 1, which the callers check.
qsizetype clampedStep(qsizetype from, int step, qsizetype count)
{
    return std::max<qsizetype>(0, std::min(from + step, count - 1));
}

} // namespace

std::optional<qsizetype> HistoryBrowserModel::positionOf(const QList<HistoryEntry> &list,
                                                         const std::optional<QUuid> &id)
{
    if (!id)
        return std::nullopt;
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list[i].id == *id)
            return i;
    return std::nullopt;
}

void HistoryBrowserModel::move(int step)
{
    if (m_shown.isEmpty())
        return;
    // Without a selection the step counts from the newest capture.
    const qsizetype i = positionOf(m_shown, m_selectedID).value_or(m_shown.size() - 1);
    setSelectedID(m_shown[clampedStep(i, step, m_shown.size())].id);
}

void HistoryBrowserModel::moveInGrid(int step)
{
    if (m_shown.isEmpty())
        return;
    // Reversed to newest first, so a positive step leads to older captures.
    QList<HistoryEntry> reading(m_shown.crbegin(), m_shown.crend());
    const qsizetype i = positionOf(reading, m_selectedID).value_or(0);
    setSelectedID(reading[clampedStep(i, step, reading.size())].id);
}

void HistoryBrowserModel::moveInGridRows(int direction)
{
    const QList<Day> &sections = m_gridSections;
    if (sections.isEmpty() || sections.first().entries.isEmpty())
        return;
    // Rows are counted within each day's section, since a section starts a row of its own.
    const qsizetype c = gridColumns >= 2 ? gridColumns : 1;
    qsizetype s = -1;
    std::optional<qsizetype> p;
    for (qsizetype i = 0; i < sections.size() && !p; ++i)
        if ((p = positionOf(sections[i].entries, m_selectedID)))
            s = i;
    if (!p) {
        setSelectedID(sections.first().entries.first().id);
        return;
    }
    const qsizetype row = *p / c;
    const qsizetype col = *p - row * c;
    const QList<HistoryEntry> &here = sections[s].entries;
    if (direction > 0) {
        const qsizetype start = (row + 1) * c;
        if (start < here.size()) {
            // With 7 captures in 3 columns, going down from position 5 (column 2) aims at 8 and is
            // held at 6, the last one.
            setSelectedID(here[std::min(start + col, here.size() - 1)].id);
        } else if (s + 1 < sections.size()) {
            const QList<HistoryEntry> &next = sections[s + 1].entries;
            setSelectedID(next[std::min(col, next.size() - 1)].id);
        }
        return;
    }
    if (row > 0) {
        setSelectedID(here[(row - 1) * c + col].id);
    } else if (s > 0) {
        const QList<HistoryEntry> &previous = sections[s - 1].entries;
        const qsizetype last = previous.size() - 1;
        // Enters the last row of the section above: with 5 captures in 3 columns that row starts
        // at 3, so column 2 aims at 5 and is held at 4.
        setSelectedID(previous[std::min(c * (last / c) + col, last)].id);
    }
}
