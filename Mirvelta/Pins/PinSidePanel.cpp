#include "Pins/PinSidePanel.h"

#include "Glass/GlassSurface.h"
#include "Selection/OverlayWindow.h"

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

void PinSidePanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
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
