#pragma once

#include <optional>
#include <QList>
#include <QRectF>
#include <QSizeF>

// Where the grid puts its day headers and tiles for a given width: fixed 224-point columns, as
// many as fit (at most six), centred; each day starts a new row.
class HistoryGridGeometry {
public:
    static constexpr double columnWidth = 224;
    static constexpr double pictureHeight = 140;
    static constexpr double columnGap = 18;
    static constexpr double rowGap = 20;
    static constexpr double sideMargin = 120;
    static constexpr double widestUsable = 1500;
    static constexpr double verticalPadding = 22;
    static constexpr double captionGap = 8;
    static constexpr double captionHeight = 16;
    static constexpr double headerHeight = 20;
    static constexpr double headerGapAbove = 14;
    static constexpr double tileHeight = pictureHeight + captionGap + captionHeight;

    static int columns(double width);
    static double gridWidth(int columns);
    // The drawn size of a capture's thumbnail in a picture block: fitted into the block less 24
    // on each axis, enlarged at most twice, never under 8 points a side.
    static QSizeF thumbnailSize(qint64 pixelWidth, qint64 pixelHeight, double scale,
                                QSizeF block = {columnWidth, pictureHeight});

    // `dayCounts`: the number of captures of each day, in the grid's order.
    HistoryGridGeometry(double width, const QList<qsizetype> &dayCounts);

    int columnCount() const { return m_columns; }
    double contentHeight() const { return m_height; }
    QRectF headerRect(qsizetype day) const;
    QRectF tileRect(qsizetype day, qsizetype position) const;
    struct Place {
        qsizetype day;
        qsizetype position;
    };
    // The tile under a point of the content, if any.
    std::optional<Place> tileAt(QPointF point) const;
    // The days whose rows meet the band [top, bottom) of the content.
    std::pair<qsizetype, qsizetype> daysIn(double top, double bottom) const;

private:
    int m_columns;
    double m_left;
    double m_height = 0;
    QList<double> m_headerTops;
    QList<qsizetype> m_counts;
};
