#pragma once

#include <functional>
#include <QGraphicsView>

// The desk's magnifiable viewport: a scene holding the document, scrolled and zoomed. A document
// smaller than the view is centred, above the strip kept free for the floating bar at the bottom.
class DeskView : public QGraphicsView {
    Q_OBJECT
public:
    explicit DeskView(QWidget *parent = nullptr);

    double magnification() const { return m_magnification; }
    // Clamped to the range; kept centred on the middle of what shows.
    void setMagnification(double magnification);
    QSizeF documentSize() const { return m_document; }
    void setDocumentSize(QSizeF size);
    // Points at the bottom of the view, at every magnification.
    double bottomReserve() const { return m_bottomReserve; }
    void setBottomReserve(double points);
    // The room the document may fill: the view without the bottom strip.
    QSizeF available() const;
    // The scene point in the middle of what shows, and showing `point` there.
    QPointF centre() const;
    void centreOn(QPointF point);
    void scrollToTop();

    // Ctrl+wheel: +1 zooms in a step, -1 out.
    std::function<void(int)> onWheelZoom;
    // Every scroll, zoom or resize.
    std::function<void()> onBoundsChanged;

protected:
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void updateSceneRect();

    double m_magnification = 1;
    QSizeF m_document;
    double m_bottomReserve = 0;
};
