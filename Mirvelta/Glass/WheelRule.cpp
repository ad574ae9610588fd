#include "Glass/WheelRule.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QScrollBar>
#include <QWheelEvent>

void WheelRule::install(QCoreApplication &app)
{
    if (app.findChild<WheelRule *>(QString(), Qt::FindDirectChildrenOnly))
        return;
    app.installEventFilter(new WheelRule(&app));
}

bool WheelRule::isValueControl(const QObject *object)
{
    if (qobject_cast<const QComboBox *>(object) || qobject_cast<const QAbstractSpinBox *>(object))
        return true;
    return qobject_cast<const QAbstractSlider *>(object) && !qobject_cast<const QScrollBar *>(object);
}

bool WheelRule::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Polish && event->type() != QEvent::Wheel)
        return false;
    if (!isValueControl(watched))
        return false;
    auto *control = static_cast<QWidget *>(watched);
    if (event->type() == QEvent::Polish) {
        // Qt hands the focus to a wheel-focus widget before any filter sees the wheel event.
        if ((control->focusPolicy() & Qt::WheelFocus) == Qt::WheelFocus)
            control->setFocusPolicy(Qt::StrongFocus);
        return false;
    }
    if (control->hasFocus())
        return false;
    // Ignored and swallowed: Qt passes it on to the parents, so the page scrolls.
    event->ignore();
    return true;
}
