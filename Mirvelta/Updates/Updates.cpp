/*
 * Connects the app to an update backend that may not exist. Construction only stores the feed, key
 * and factory; start() creates the backend and relays its signals. Until then, or when no backend
 * can be made, the flags read false and the setters write nothing. The shared instance builds a
 * FeedUpdater from values fixed at build time.
 */
#include "Updates/Updates.h"

#include "Logging/Logging.h"
#include "Updates/FeedUpdater.h"

#include <QCoreApplication>
#include <QSettings>
#include <utility>

#ifndef MIRVELTA_UPDATE_FEED_URL
#define MIRVELTA_UPDATE_FEED_URL ""
#endif
#ifndef MIRVELTA_UPDATE_PUBLIC_KEY
#define MIRVELTA_UPDATE_PUBLIC_KEY ""
#endif
#ifndef MIRVELTA_BUILD_NUMBER
#define MIRVELTA_BUILD_NUMBER ""
#endif

Updates::Updates(QString feed, QString publicKey, BackendFactory factory, QObject *parent)
    : QObject(parent), m_feed(std::move(feed)), m_key(std::move(publicKey)), m_factory(std::move(factory))
{}

Updates &Updates::shared()
{
    static Updates updates(QStringLiteral(MIRVELTA_UPDATE_FEED_URL), QStringLiteral(MIRVELTA_UPDATE_PUBLIC_KEY),
                           [](const QString &feed, const QString &key) -> std::unique_ptr<UpdaterBackend> {
                               const auto publicKey = UpdateFeed::publicKey(key);
                               // Returning no backend leaves updates unavailable for this run
                               // instead of checking with an unusable key.
                               if (!publicKey) {
                                   qCWarning(lcUpdates) << "the build's update key is not a base64 Ed25519 key";
                                   return nullptr;
                               }
                               // FeedUpdater keeps a reference to the settings, so they have to
                               // outlast this call.
                               static QSettings settings;
                               // The folder to be replaced is the one holding the running
                               // executable.
                               FeedUpdater::Config config{QUrl(feed), *publicKey,
                                                          QCoreApplication::applicationDirPath(),
                                                          QStringLiteral(MIRVELTA_VERSION),
                                                          QStringLiteral(MIRVELTA_BUILD_NUMBER).toLongLong()};
                               return std::make_unique<FeedUpdater>(std::move(config), settings);
                           });
    return updates;
}

void Updates::start()
{
    // A factory that returned nothing leaves m_backend empty, so a later start() would try again.
    if (m_backend || m_feed.isEmpty() || m_key.isEmpty())
        return;
    m_backend = m_factory(m_feed, m_key);
    if (!m_backend)
        return;
    const auto readCanCheck = [this] {
        if (m_canCheck == m_backend->canCheck())
            return;
        m_canCheck = m_backend->canCheck();
        emit canCheckChanged();
    };
    connect(m_backend.get(), &UpdaterBackend::canCheckChanged, this, readCanCheck);
    connect(m_backend.get(), &UpdaterBackend::automaticFlagsChanged, this, &Updates::changed);
    connect(m_backend.get(), &UpdaterBackend::checkFinished, this, &Updates::checkFinished);
    // m_canCheck starts out false, so an idle backend makes this first reading emit
    // canCheckChanged.
    readCanCheck();
}

bool Updates::checksAutomatically() const { return m_backend && m_backend->checksAutomatically(); }

void Updates::setChecksAutomatically(bool on)
{
    // Comes before the write, so a slot reading the flag here still gets the old value;
    // FeedUpdater's own signal leads to a second changed() after it.
    emit changed();
    if (m_backend)
        m_backend->setChecksAutomatically(on);
}

bool Updates::installsAutomatically() const { return m_backend && m_backend->installsAutomatically(); }

void Updates::setInstallsAutomatically(bool on)
{
    emit changed();
    if (m_backend)
        m_backend->setInstallsAutomatically(on);
}

QString Updates::version(const QString &version, const QString &build)
{
    const auto part = [](const QString &s) { return s.isEmpty() ? QStringLiteral("?") : s; };
    // For example, version "1.2" with an empty build gives "1.2 (?)".
    return part(version) + QStringLiteral(" (") + part(build) + QLatin1Char(')');
}

QString Updates::version() const
{
    return version(QStringLiteral(MIRVELTA_VERSION), QStringLiteral(MIRVELTA_BUILD_NUMBER));
}

void Updates::checkForUpdates()
{
    // Emitted first, and even without a backend, so the app is asked to come forward before any
    // result can appear.
    emit activationRequested();
    if (m_backend)
        m_backend->checkForUpdates(true);
}
