#pragma once

#include "Updates/UpdaterBackend.h"

#include <functional>
#include <memory>
#include <QObject>
#include <QString>

// The app's one model over updates. Without a backend (the build names no feed, so the package
// manager updates the app) it is unavailable: no card, no menu row, switches read false.
class Updates : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool canCheck READ canCheck NOTIFY canCheckChanged)

public:
    // Makes the backend once both entries are present; a test passes its own.
    using BackendFactory = std::function<std::unique_ptr<UpdaterBackend>(const QString &feed, const QString &key)>;
    Updates(QString feed, QString publicKey, BackendFactory factory, QObject *parent = nullptr);
    // The feed and key this build was configured with.
    static Updates &shared();

    // Creates the backend when the feed and the key are both given; later calls do nothing.
    void start();
    bool isAvailable() const { return m_backend != nullptr; }
    UpdaterBackend *backend() const { return m_backend.get(); }
    bool canCheck() const { return m_canCheck; }
    bool checksAutomatically() const;
    void setChecksAutomatically(bool on);
    bool installsAutomatically() const;
    void setInstallsAutomatically(bool on);
    // "<version> (<build>)"; each part "?" when the build does not say.
    static QString version(const QString &version, const QString &build);
    QString version() const;
    void checkForUpdates();

signals:
    void canCheckChanged();
    // Announced before a flag is written and whenever the backend changes one.
    void changed();
    // The app comes forward for a check the user started.
    void activationRequested();
    // The backend's check ended (see UpdaterBackend::checkFinished).
    void checkFinished(UpdaterBackend::Outcome outcome, const QString &detail, bool userInitiated);

private:
    QString m_feed, m_key;
    BackendFactory m_factory;
    std::unique_ptr<UpdaterBackend> m_backend;
    bool m_canCheck = false;
};
