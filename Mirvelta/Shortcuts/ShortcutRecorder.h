#pragma once

#include "Shortcuts/KeyPress.h"

#include <functional>
#include <QObject>
#include <QPointer>

class QWidget;

// The key monitor of a shortcut recording: while installed, every key-down in the settings window
// is taken away from the window (menu and button shortcuts included) and handed over, auto-repeats
// swallowed without being handed over. Keys in other windows go on as usual.
class ShortcutRecorder : public QObject {
    Q_OBJECT
public:
    ShortcutRecorder(std::function<QWidget *()> settingsWindow, std::function<void(const KeyPress &)> onKey,
                     QObject *parent = nullptr);
    ~ShortcutRecorder() override;

    void install();
    void remove();
    bool isInstalled() const { return m_installed; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isInSettingsWindow(QObject *watched) const;

    std::function<QWidget *()> m_settingsWindow;
    std::function<void(const KeyPress &)> m_onKey;
    bool m_installed = false;
};
