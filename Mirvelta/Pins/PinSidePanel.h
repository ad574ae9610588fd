#pragma once

#include <QWidget>

// A small window that goes with a pin (head, bar, tooltip, ring, editor toolbar). X11 has no child
// windows that follow their parent, so the pin moves and raises these by hand; they bypass the
// window manager, never take the focus and show on every desktop like the pin.
class PinSidePanel : public QWidget {
    Q_OBJECT
public:
    explicit PinSidePanel(const QString &name, QWidget *parent = nullptr);

    // Moves to `frame` (global points), shows when hidden and comes to the front.
    void place(const QRect &frame);
    // Translucent windows show only under a compositing manager; without one, panels cut their
    // outline with a shape instead.
    static bool compositing();

    // The window's own transparency, as the pin's pieces fade in: the window manager's opacity
    // property under a compositing manager. Without one nothing can make a window translucent and
    // the request is dropped: the panel stays fully shown. A capture that takes the window away
    // meanwhile is not undone, and what it puts back is brought to the value asked for last.
    void setAlpha(double alpha);
    double alpha() const { return m_alpha; }

    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void watchOpacity();
    void applyAlpha();
    void opacityChanged(double opacity);

    double m_alpha = 1;
    // Someone else (a capture) holds the window at opacity 0.
    bool m_heldAway = false;
    bool m_applying = false;
    bool m_watching = false;
    // What the pin last asked for. A capture takes our windows away and puts them back; one the
    // pin hid meanwhile must stay hidden.
    bool m_wanted = false;
};
