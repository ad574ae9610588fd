/*
 * Keeps the taskbar listing of ordinary windows in step with one setting. An application-wide
 * event filter applies the setting to a window as it is shown, and the setting's change signal
 * does the same for windows already visible. Both paths use the same window test and the same
 * injected callback.
 */
#include "Shell/TaskbarPresence.h"

#include "Desktop.h"
#include "Logging/Logging.h"
#include "Settings/AppSettings.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <utility>

TaskbarPresence::TaskbarPresence(AppSettings &settings, Apply apply, QObject *parent)
    : QObject(parent), m_settings(settings), m_apply(std::move(apply))
{
    qApp->installEventFilter(this);
    connect(&m_settings, &AppSettings::showsDockIconChanged, this, &TaskbarPresence::applyAll);
}

bool TaskbarPresence::isOrdinary(const QWidget *window)
{
    if (!window || !window->isWindow())
        return false;
    const Qt::WindowType type = window->windowType();
    // An exact comparison, so popups, tool windows and splash screens, which have types of their
    // own, drop out here.
    if (type != Qt::Window && type != Qt::Dialog)
        return false;
    const Qt::WindowFlags flags = window->windowFlags();
    return !flags.testFlag(Qt::FramelessWindowHint) && !flags.testFlag(Qt::WindowStaysOnTopHint)
           && !flags.testFlag(Qt::WindowStaysOnBottomHint) && !flags.testFlag(Qt::X11BypassWindowManagerHint);
}

void TaskbarPresence::applyAll()
{
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window->isVisible() && isOrdinary(window))
            m_apply(window, m_settings.showsDockIcon());
}

bool TaskbarPresence::eventFilter(QObject *watched, QEvent *event)
{
    // Child widgets get Show events too; isOrdinary() turns them away because they are not
    // windows.
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto *window = static_cast<QWidget *>(watched);
        if (isOrdinary(window))
            m_apply(window, m_settings.showsDockIcon());
    }
    // The event is only observed: returning true would keep the widget from handling its own Show.
    return false;
}

TaskbarPresence::Apply TaskbarPresence::systemApply()
{
    return [](QWidget *window, bool listed) {
        if (!Desktop::system().appWindows().setListedInTaskbar(window->windowHandle(), listed))
            qCWarning(lcShell) << "could not ask the window manager to" << (listed ? "list" : "unlist") << window
                               << "in the taskbar";
    };
}
