#include "Pins/PinSidePanel.h"

#include "Glass/GlassSurface.h"
#include "Selection/OverlayWindow.h"

PinSidePanel::PinSidePanel(const QString &name, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint
                          | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(name);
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

bool PinSidePanel::compositing() { return OverlayWindow::compositing(); }
