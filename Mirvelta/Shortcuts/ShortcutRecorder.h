#pragma once

#include "Shortcuts/KeyPress.h"

#include <functional>
#include <QObject>
#include <QPointer>

class QWidget;

// The key monitor of a shortcut recording: while installed, the settings window holds the
// keyboard (an active grab, so a combination another client grabbed reaches it as well), every
// key-down there is taken away from the window (menu and button shortcuts included) and handed
// over, auto-repeats swallowed without being handed over. A modifier pressed or released alone
// hands over the modifiers held. Keys in other windows go on as usual.
class ShortcutRecorder : public QObject {
    Q_OBJECT
public:
    ShortcutRecorder(std::function<QWidget *()> settingsWindow, std::function<void(const KeyPress &)> onKey,
                     QObject *parent = nullptr);
    ~ShortcutRecorder() override;

    void install();
    // Lets go of the keyboard as well.
    void remove();
    bool isInstalled() const { return m_installed; }
    // Whether the settings window holds the keyboard now.
    bool holdsKeyboard() const { return m_grabber != nullptr; }

    // The modifiers held after a modifier key went down or up.
    std::function<void(Qt::KeyboardModifiers modifiers)> onModifiers;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isInSettingsWindow(QObject *watched) const;

    std::function<QWidget *()> m_settingsWindow;
    std::function<void(const KeyPress &)> m_onKey;
    QPointer<QWidget> m_grabber;
    bool m_installed = false;
};
