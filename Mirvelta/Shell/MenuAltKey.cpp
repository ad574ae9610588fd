/*
 * Returning true from the filter ends delivery, so the menu does not see Alt or AltGr go down or
 * up; Alt+Return arrives with Return as its key and passes.
 */
#include "Shell/MenuAltKey.h"

#include <QKeyEvent>
#include <QMenu>

void MenuAltKey::install(QMenu *menu) { menu->installEventFilter(new MenuAltKey(menu)); }

bool MenuAltKey::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return QObject::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    return key == Qt::Key_Alt || key == Qt::Key_AltGr;
}
