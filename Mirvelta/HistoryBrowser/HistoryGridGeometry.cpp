/*
 * Lays out day headers and tiles by arithmetic alone and tells where each lies and what is under a
 * point. The constructor stacks the days downwards and keeps the header tops and the counts. The
 * rectangle methods add row and column steps to those tops, while daysIn() searches them, which
 * lets tileAt() look at few days.
 */
#include "HistoryBrowser/HistoryGridGeometry.h"

#include <algorithm>
#include <cmath>

int HistoryGridGeometry::columns(double width)
{
    const double available = std::min(width - sideMargin, widestUsable);
    // n columns have n - 1 gaps, hence the extra gap: a width of 1200 gives (1080 + 18) / 242 =
    // 4.5, so four columns.
    const int count = int(std::trunc((available + columnGap) / (columnWidth + columnGap)));
    return count >= 2 ? count : 1;
}

double HistoryGridGeometry::gridWidth(int columns) { return columns * columnWidth + (columns - 1) * columnGap; }

QSizeF HistoryGridGeometry::thumbnailSize(qint64 pixelWidth, qint64 pixelHeight, double scale, QSizeF block)
{
    const double s = std::max(scale, 0.1);
    const double w = std::max(double(pixelWidth) / s, 1.0);
    const double h = std::max(double(pixelHeight) / s, 1.0);
    const double fit = std::min((block.width() - 24) / w, (block.height() - 24) / h);
    // A 40 by 20 capture at scale 1 would fit at 5 times its size; held at 2, it is drawn 80 by
    // 40.
    const double factor = fit > 2 ? 2 : fit;
    return {std::max(w * factor, 8.0), std::max(h * factor, 8.0)};
}

// m_left is computed from m_columns, so the members must stay declared in that order.
HistoryGridGeometry::HistoryGridGeometry(double width, const QList<qsizetype> &dayCounts)
    : m_columns(columns(width)), m_left(std::max(0.0, (width - gridWidth(m_columns)) / 2)), m_counts(dayCounts)
{
    double y = verticalPadding;
    for (qsizetype d = 0; d < dayCounts.size(); ++d) {
        if (d > 0)
            y += headerGapAbove;
        m_headerTops.append(y);
        // Rounds up: seven captures in three columns take three rows.
        const qsizetype rows = (dayCounts[d] + m_columns - 1) / m_columns;
        y += headerHeight + rowGap + rows * tileHeight + std::max<qsizetype>(0, rows - 1) * rowGap + rowGap;
    }
    m_height = y - (dayCounts.isEmpty() ? 0 : rowGap) + verticalPadding;
}

QRectF HistoryGridGeometry::headerRect(qsizetype day) const
{
    return {m_left, m_headerTops[day], gridWidth(m_columns), headerHeight};
}

QRectF HistoryGridGeometry::tileRect(qsizetype day, qsizetype position) const
{
    const qsizetype row = position / m_columns;
    const qsizetype col = position % m_columns;
    const double top = m_headerTops[day] + headerHeight + rowGap + row * (tileHeight + rowGap);
    return {m_left + col * (columnWidth + columnGap), top, columnWidth, tileHeight};
}

std::pair<qsizetype, qsizetype> HistoryGridGeometry::daysIn(double top, double bottom) const
{
    // Headers are sorted: the first day that ends below `top`, to the last that starts above `bottom`.
    const auto after = std::upper_bound(m_headerTops.begin(), m_headerTops.end(), top);
    // Above the first header this would be -1, so it is held at 0.
    const qsizetype first = std::max<qsizetype>(0, (after - m_headerTops.begin()) - 1);
    const auto end = std::lower_bound(m_headerTops.begin(), m_headerTops.end(), bottom);
    return {first, end - m_headerTops.begin()};
}

std::optional<HistoryGridGeometry::Place> HistoryGridGeometry::tileAt(QPointF point) const
{
    const auto [first, end] = daysIn(point.y(), point.y() + 1);
    for (qsizetype d = first; d < end; ++d) {
        const QRectF head = tileRect(d, 0);
        const qsizetype col = qsizetype(std::floor((point.x() - m_left) / (columnWidth + columnGap)));
        const qsizetype row = qsizetype(std::floor((point.y() - head.top()) / (tileHeight + rowGap)));
        if (col < 0 || col >= m_columns || row < 0)
            continue;
        const qsizetype position = row * m_columns + col;
        // A point in a gap still gets the row and column before it, so contains() decides.
        if (position < m_counts[d] && tileRect(d, position).contains(point))
            return Place{d, position};
    }
    return std::nullopt;
}
