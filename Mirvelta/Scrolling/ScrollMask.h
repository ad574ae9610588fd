#pragma once

#include <functional>
#include <optional>
#include <QImage>
#include <QRect>
#include <QWidget>

// Dims one screen during a scrolling capture, with a hole over the captured region on the screen
// that holds it. The hole is cut out of the window's shape, so the pointer and the wheel reach the
// page there; the dimmed part swallows clicks, and a right click on it cancels. Without a
// compositing manager the window cannot be translucent: it shows `still`, the screen as it was
// before the capture, dimmed.
class ScrollMask : public QWidget {
    Q_OBJECT
public:
    // `geometry`: the screen (global points); `hole`: in the mask's own coordinates, cut in the
    // screen's pixels (`scale` of them a point) exactly where the region's pixels are read.
    ScrollMask(const QRect &geometry, std::optional<QRectF> hole, double scale, QImage still);

    // In points, widened to whole ones.
    std::optional<QRect> hole() const { return m_hole; }
    std::function<void()> onCancel;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    std::optional<QRect> m_hole;
    QImage m_still;
};

// The app's floating windows of a scrolling capture: no frame, above the others, never taking the
// keyboard focus from the page being scrolled.
void makeFloating(QWidget *window);
