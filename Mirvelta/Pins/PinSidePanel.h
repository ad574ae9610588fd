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

    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // What the pin last asked for. A capture takes our windows away and puts them back; one the
    // pin hid meanwhile must stay hidden.
    bool m_wanted = false;
};
