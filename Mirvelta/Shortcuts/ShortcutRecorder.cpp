#include "Shortcuts/ShortcutRecorder.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>

ShortcutRecorder::ShortcutRecorder(std::function<QWidget *()> settingsWindow,
                                   std::function<void(const KeyPress &)> onKey, QObject *parent)
    : QObject(parent), m_settingsWindow(std::move(settingsWindow)), m_onKey(std::move(onKey))
{}

ShortcutRecorder::~ShortcutRecorder() { remove(); }

void ShortcutRecorder::install()
{
    if (m_installed)
        return;
    QCoreApplication::instance()->installEventFilter(this);
    m_installed = true;
}

void ShortcutRecorder::remove()
{
    if (!m_installed)
        return;
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
    m_installed = false;
}

bool ShortcutRecorder::isInSettingsWindow(QObject *watched) const
{
    QWidget *settings = m_settingsWindow ? m_settingsWindow() : nullptr;
    if (!settings)
        return false;
    if (auto *widget = qobject_cast<QWidget *>(watched))
        return widget->window() == settings;
    if (auto *window = qobject_cast<QWindow *>(watched))
        return window == settings->windowHandle();
    return false;
}

bool ShortcutRecorder::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return false;
    if (!isInSettingsWindow(watched))
        return false;
    // Claiming the override keeps a menu or button shortcut from taking the combination first.
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    // The window sees the press before its focus widget: taking it there keeps the widget from
    // seeing it at all, so a press is judged once.
    const auto *key = static_cast<QKeyEvent *>(event);
    if (!key->isAutoRepeat() && m_onKey)
        m_onKey(KeyPress::fromEvent(*key));
    return true;
}
