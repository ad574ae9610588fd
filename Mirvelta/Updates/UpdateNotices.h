#pragma once

#include "Updates/UpdaterBackend.h"

#include <functional>
#include <QFuture>
#include <QMessageBox>
#include <QObject>

// What the user sees of a check: a check they started always answers (up to date, a new version
// ready, or why it failed); a scheduled one only speaks up when it found something.
class UpdateNotices : public QObject {
    Q_OBJECT

public:
    struct Hooks {
        // A short notice with a symbol name.
        std::function<void(const QString &text, const QString &symbol)> notify;
        // Runs an alert (takes it); the future gives the answering button's role.
        std::function<QFuture<QMessageBox::ButtonRole>(QMessageBox *alert)> ask;
        // Quits so that the staged version is swapped in, then opens the app again.
        std::function<void()> restart;
    };

    UpdateNotices(Hooks hooks, QObject *parent = nullptr);

    void checkFinished(UpdaterBackend::Outcome outcome, const QString &detail, bool userInitiated);

private:
    Hooks m_hooks;
};
