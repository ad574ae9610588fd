#include "Pins/PinSidePanel.h"

#include "Glass/GlassSurface.h"
#include "Selection/OverlayWindow.h"

#include <QWindow>

PinSidePanel::PinSidePanel(const QString &name, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint
                          | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(name);
    // Never shown to the user; lets tools and tests find the panel.
    setWindowTitle(name);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose, false);
    GlassSurface::prepareHost(this);
}

void PinSidePanel::place(const QRect &frame)
{
    if (geometry() != frame)
        setGeometry(frame);
    if (isHidden())
        show();
    raise();
}

void PinSidePanel::setVisible(bool visible)
{
    m_wanted = visible;
    // A capture puts our windows back through their QWindow: a panel hidden meanwhile then shows
    // while the widget still counts itself hidden, and would take this hide for a repeat.
    if (!visible && isVisible() && testAttribute(Qt::WA_WState_Hidden))
        setAttribute(Qt::WA_WState_Hidden, false);
    QWidget::setVisible(visible);
}

void PinSidePanel::setAlpha(double alpha)
{
    m_alpha = alpha;
    if (!compositing() || m_heldAway)
        return;
    applyAlpha();
}

void PinSidePanel::applyAlpha()
{
    watchOpacity();
    m_applying = true;
    setWindowOpacity(m_alpha);
    m_applying = false;
}

void PinSidePanel::watchOpacity()
{
    QWindow *window = windowHandle();
    if (m_watching || !window)
        return;
    m_watching = true;
    connect(window, &QWindow::opacityChanged, this, [this](qreal opacity) { opacityChanged(opacity); });
}

void PinSidePanel::opacityChanged(double opacity)
{
    if (m_applying)
        return;
    if (opacity == 0) {
        m_heldAway = true;
        return;
    }
    m_heldAway = false;
    if (compositing() && opacity != m_alpha)
        applyAlpha();
}

void PinSidePanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    watchOpacity();
    // One the pin hid must stay hidden, however it came back.
    if (!m_wanted)
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!m_wanted)
                    setVisible(false);
            },
            Qt::QueuedConnection);
}

bool PinSidePanel::compositing() { return OverlayWindow::compositing(); }
