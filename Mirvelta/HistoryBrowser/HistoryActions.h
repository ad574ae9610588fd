#pragma once

#include "WindowFocus.h"

#include <functional>
#include <optional>
#include <QFuture>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QRectF>

class HistoryBrowser;
class HistoryStore;
class QSettings;
struct HistoryEntry;

// The app's history actions: opening and closing the browser, and clearing the whole history
// after asking. Holds the one open browser. Main thread only.
class HistoryActions : public QObject {
    Q_OBJECT
public:
    struct Host {
        std::function<bool()> keepsHistory;
        // No capture, folder chooser, alert or modal window is in the way.
        std::function<bool()> canOpen;
        std::function<void()> endShortcutRecording;
        std::function<void(const QString &text, const QString &symbol)> toast;
        std::function<void()> closeToast;
        std::function<void(const HistoryEntry &)> copy;
        std::function<void(const HistoryEntry &)> pin;
        std::function<std::optional<QRectF>()> statusItemFrame;
        std::function<QFuture<QMessageBox::ButtonRole>(QMessageBox *)> showAlert;
    };

    HistoryActions(HistoryStore &store, QSettings &settings, Host host, QObject *parent = nullptr);
    ~HistoryActions() override;

    void showHistory();
    void toggleHistory();
    bool isOpen() const;
    // Closes an open browser, giving the focus back (a capture starts, or the history action).
    void closeHistory();
    // Closes an open browser as a capture starts, giving the focus back; the app that was in front
    // before the browser opened (the app itself is in front while it is open).
    std::optional<RunningApplication> closeHistoryForCapture();
    // Closes an open browser without giving the focus back (screens changed, sleep).
    void closeHistoryQuietly();
    HistoryBrowser *browser() const;
    void clearHistory();

private:
    HistoryStore &m_store;
    QSettings &m_settings;
    Host m_host;
    QPointer<HistoryBrowser> m_browser;
};
