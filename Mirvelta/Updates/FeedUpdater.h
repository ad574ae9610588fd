#pragma once

#include "Updates/UpdateFeed.h"
#include "Updates/UpdaterBackend.h"

#include <functional>
#include <QNetworkAccessManager>
#include <QSettings>
#include <QTimer>
#include <QUrl>
#include <unistd.h>

// Updates a per-user install from a signed feed: the feed's signature, then a newer version, then
// the archive's size, SHA-256 and signature, and only then is it unpacked beside the install, to be
// swapped in at quit. Only https is fetched; tests may also use file:// and http on 127.0.0.1.
class FeedUpdater : public UpdaterBackend {
    Q_OBJECT

public:
    struct Config {
        QUrl feed;
        QByteArray publicKey; // 32 bytes
        QString installFolder;
        QString version;
        qint64 build = 0;
        bool testMode = false;
        uid_t user = ::geteuid(); // who would install; root never does
    };

    FeedUpdater(Config config, QSettings &settings, QObject *parent = nullptr);

    bool canCheck() const override { return !m_checking; }
    bool checksAutomatically() const override;
    void setChecksAutomatically(bool on) override;
    bool installsAutomatically() const override;
    void setInstallsAutomatically(bool on) override;
    void checkForUpdates(bool userInitiated) override;

    // Whether the backend may fetch from this address.
    bool isAllowed(const QUrl &url) const;

private:
    using Fetched = std::function<void(const QByteArray &bytes, const QString &error)>;
    void fetch(const QUrl &url, qint64 limit, Fetched done);
    void feedFetched(const QByteArray &feed, const QByteArray &signature);
    void archiveFetched(const UpdateFeed::Release &release, const QByteArray &archive);
    void finish(Outcome outcome, const QString &detail);
    void setChecking(bool on);
    void updateSchedule();

    Config m_config;
    QSettings &m_settings;
    QNetworkAccessManager m_network;
    QTimer m_schedule;
    bool m_checking = false;
    bool m_userInitiated = false;
};
