/*
 * Keeps one flag in step with Qt's override cursor stack: it pushes only while the flag is clear
 * and pops only while it is set.
 */
#include "RecordingEditor/ResizeCursor.h"

#include <QCursor>
#include <QGuiApplication>

void ResizeCursor::hover(bool inside)
{
    if (inside && !m_pushed) {
        QGuiApplication::setOverrideCursor(Qt::SizeHorCursor);
        m_pushed = true;
    } else if (!inside) {
        disappear();
    }
}

void ResizeCursor::disappear()
{
    if (!m_pushed)
        return;
    QGuiApplication::restoreOverrideCursor();
    m_pushed = false;
}
