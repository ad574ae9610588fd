#pragma once

#include <functional>
#include <QImage>
#include <QWidget>

// Shows one still image (the frozen screen) stretched to the view without smoothing, so an image
// taken at the screen's device pixels is shown pixel for pixel. Never takes the mouse.
class BackdropView : public QWidget {
    Q_OBJECT
public:
    explicit BackdropView(QWidget *parent = nullptr);

    const QImage &image() const { return m_image; }
    // Redraws only when the image is another one (by identity), or when one is set or cleared.
    void setImage(const QImage &image);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_image;
};

// Hands its painting to a callback (the painter and the part to redraw), so an owner can draw in a
// layer of its own. Never takes the mouse.
class DrawingView : public QWidget {
    Q_OBJECT
public:
    using Drawing = std::function<void(QPainter &, const QRect &dirty)>;
    explicit DrawingView(QWidget *parent = nullptr);

    Drawing drawing;

protected:
    void paintEvent(QPaintEvent *event) override;
};
