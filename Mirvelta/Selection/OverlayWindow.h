#pragma once

#include <QWidget>

class QScreen;

// The borderless panel that covers one display while the user selects, and that the in-place
// editor takes over afterwards. It is an override-redirect window: no frame, above every managed
// window, in no taskbar, placed exactly on its screen. Such a window gets the keyboard only
// through an explicit focus or grab, which its owner takes.
class OverlayWindow : public QWidget {
    Q_OBJECT
public:
    explicit OverlayWindow(QScreen *screen);

    // Whether this window was made translucent: only when a compositing manager ran when it was
    // built, since without one the clear parts of a window show black.
    bool isTranslucent() const { return m_translucent; }
    static bool compositing();

private:
    bool m_translucent;
};
