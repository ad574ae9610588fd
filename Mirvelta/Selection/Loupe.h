#pragma once

#include <memory>
#include <optional>
#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QWidget>

// Pixels of a screen, or of a patch of it, that the loupe samples. Immutable once made.
class PixelSnapshot {
public:
    // `originX`/`originY`: the image's top-left pixel in the screen's pixels. None for an image
    // less than one pixel wide or high.
    static std::shared_ptr<const PixelSnapshot> make(const QImage &image, double scale, qint64 originX = 0,
                                                     qint64 originY = 0);

    const QImage &image() const { return m_image; }
    double scale() const { return m_scale; }
    qint64 originX() const { return m_originX; }
    qint64 originY() const { return m_originY; }
    int width() const { return m_image.width(); }
    int height() const { return m_image.height(); }

    struct Sample {
        QImage image; // columns × rows; pixels outside the snapshot are opaque black
        int red = 0, green = 0, blue = 0; // of the block's middle pixel, alpha undone
    };
    // The block of `columns` × `rows` screen pixels centred on (x, y) (screen pixels). `into`, when
    // given and of that size, is reused instead of a new bitmap.
    Sample sample(qint64 x, qint64 y, int columns, int rows, QImage *into = nullptr) const;

private:
    PixelSnapshot(QImage image, double scale, qint64 originX, qint64 originY);
    QImage m_image;
    double m_scale;
    qint64 m_originX;
    qint64 m_originY;
};

using PixelSnapshotRef = std::shared_ptr<const PixelSnapshot>;

// Thin lines across the whole screen through the pointer, on the device-pixel grid. Never takes
// the mouse.
class CrosshairView : public QWidget {
    Q_OBJECT
public:
    explicit CrosshairView(QWidget *parent = nullptr);

    // None hides the lines; a point is snapped down to the device pixels of `scale`.
    void move(std::optional<QPointF> point, double scale);
    // The lines' position (left of the vertical line, top of the horizontal one); none when hidden.
    std::optional<QPointF> linesAt() const { return m_at; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRegion linesRegion() const;
    std::optional<QPointF> m_at;
};

// The magnifier beside the pointer: 17 × 11 screen pixels enlarged, the pointer's position in
// points and the colour under it. Never takes the mouse.
class LoupeView : public QWidget {
    Q_OBJECT
public:
    static constexpr int columns = 17;
    static constexpr int rows = 11;
    static constexpr QSize size{167, 153};
    static constexpr int shadowMargin = 14; // room around the loupe for its shadow

    explicit LoupeView(QWidget *parent = nullptr);

    // `pointer` and `bounds` in the parent's coordinates (the surface: top-left origin, points).
    void show(QPointF pointer, const QRectF &bounds, const PixelSnapshotRef &snapshot, const PixelSnapshotRef &live);
    void hide();

    // The loupe's own rectangle in the parent's coordinates (without the shadow's margin).
    QRect loupeFrame() const;
    QString positionText() const { return m_position; }
    QString valueText() const { return m_value; }
    std::optional<QColor> swatch() const { return m_swatch; }
    const QImage &pixels() const { return m_pixels; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void clearReadout();

    QImage m_sampleContext; // reused for every sample
    QImage m_pixels;
    QImage m_grid;
    QImage m_shadow;
    QString m_position;
    QString m_value;
    std::optional<QColor> m_swatch;
};
