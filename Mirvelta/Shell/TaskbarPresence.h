#pragma once

#include <functional>
#include <QObject>

class AppSettings;
class QWidget;

// Our ordinary windows (titled, at the normal level, not panels) are listed in the desktop's
// taskbar only while the user wants the app there; a switch change applies to open windows at once.
class TaskbarPresence : public QObject {
    Q_OBJECT

public:
    // How the listing is asked of the window manager; tests record it instead.
    using Apply = std::function<void(QWidget *window, bool listed)>;

    TaskbarPresence(AppSettings &settings, Apply apply = systemApply(), QObject *parent = nullptr);

    // Whether the taskbar rule concerns `window` at all: other windows keep their own hints.
    static bool isOrdinary(const QWidget *window);
    // Asks again for every ordinary window on screen.
    void applyAll();
    static Apply systemApply();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    AppSettings &m_settings;
    Apply m_apply;
};
