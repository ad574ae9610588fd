#include "Shortcuts/ShortcutRecorder.h"

#include "Logging/Logging.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>

namespace {

// The modifier a key is, none for other keys.
Qt::KeyboardModifiers modifierOfKey(int key)
{
    switch (key) {
    case Qt::Key_Shift: return Qt::ShiftModifier;
    case Qt::Key_Control: return Qt::ControlModifier;
    case Qt::Key_Alt: return Qt::AltModifier;
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R: return Qt::MetaModifier;
    default: return Qt::NoModifier;
    }
}

} // namespace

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
    // Without the keyboard, a combination another client grabbed goes to that client instead.
    if (QWidget *window = m_settingsWindow ? m_settingsWindow() : nullptr) {
        window->grabKeyboard();
        m_grabber = window;
        if (!window->windowHandle() || !window->windowHandle()->setKeyboardGrabEnabled(true))
            qCWarning(lcSettings) << "the settings window could not take the keyboard to record a shortcut";
    }
}

void ShortcutRecorder::remove()
{
    if (m_grabber) {
        m_grabber->releaseKeyboard();
        if (m_grabber->windowHandle())
            m_grabber->windowHandle()->setKeyboardGrabEnabled(false);
    }
    m_grabber = nullptr;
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
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
        return false;
    if (!isInSettingsWindow(watched))
        return false;
    // Claiming the override keeps a menu or button shortcut from taking the combination first.
    if (type == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    const auto *key = static_cast<QKeyEvent *>(event);
    // X reports the modifiers as they were before the event: the key itself is added or taken out.
    if (const Qt::KeyboardModifiers own = modifierOfKey(key->key())) {
        const Qt::KeyboardModifiers held = type == QEvent::KeyPress ? key->modifiers() | own : key->modifiers() & ~own;
        if (onModifiers)
            onModifiers(held & KeyPress::combinationModifiers);
        return true;
    }
    if (type == QEvent::KeyRelease)
        return false;
    // The window sees the press before its focus widget: taking it there keeps the widget from
    // seeing it at all, so a press is judged once.
    if (!key->isAutoRepeat() && m_onKey)
        m_onKey(KeyPress::fromEvent(*key));
    return true;
}
