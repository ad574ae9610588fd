#include "Selection/OverlayWindow.h"

#include "Desktop.h"

#include <QGuiApplication>
#include <QScreen>

OverlayWindow::OverlayWindow(QScreen *screen)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint
                           | Qt::NoDropShadowWindowHint)
    , m_translucent(compositing())
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose, false);
    // Without a compositor a translucent window shows black where it is clear, so the overlay
    // then paints the frozen screen under everything it draws.
    if (m_translucent)
        setAttribute(Qt::WA_TranslucentBackground);
    else
        setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    if (screen) {
        setScreen(screen);
        setGeometry(screen->geometry());
    }
}

bool OverlayWindow::compositing() { return Desktop::system().appWindows().canBeTranslucent(); }
