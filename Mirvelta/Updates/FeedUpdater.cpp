/*
 * Runs one update check at a time as a chain of asynchronous steps: feed, feed signature,
 * verification and version comparison, archive, archive verification, and unpacking on a worker
 * thread. A step starts only when the one before it succeeded. Failures and early results go to
 * finish(), which allows checks again and reports the outcome. A daily timer starts the scheduled
 * checks, and the stored settings decide whether those go further than announcing a version.
 */
#include "Updates/FeedUpdater.h"

#include "Localization/Localization.h"
#include "Logging/Logging.h"
#include "Updates/StagedInstall.h"

#include <chrono>
#include <QFuture>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QtConcurrent>
#include <utility>

namespace {

const QString checksKey = QStringLiteral("updates/checksAutomatically");
const QString installsKey = QStringLiteral("updates/installsAutomatically");
// The feed and its signature are small; anything larger is not a feed.
constexpr qint64 feedLimit = 1024 * 1024;

} // namespace

// Keeps a reference to the settings, which must therefore outlive the updater. The timer first
// fires 24 hours after it starts, so construction itself triggers no check.
FeedUpdater::FeedUpdater(Config config, QSettings &settings, QObject *parent)
    : UpdaterBackend(parent), m_config(std::move(config)), m_settings(settings)
{
    // Redirects are followed, but not from https down to http.
    m_network.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    m_schedule.setInterval(std::chrono::hours(24));
    connect(&m_schedule, &QTimer::timeout, this, [this] { checkForUpdates(false); });
    updateSchedule();
}

bool FeedUpdater::checksAutomatically() const { return m_settings.value(checksKey, true).toBool(); }

void FeedUpdater::setChecksAutomatically(bool on)
{
    m_settings.setValue(checksKey, on);
    updateSchedule();
    emit automaticFlagsChanged();
}

bool FeedUpdater::installsAutomatically() const { return m_settings.value(installsKey, false).toBool(); }

void FeedUpdater::setInstallsAutomatically(bool on)
{
    m_settings.setValue(installsKey, on);
    emit automaticFlagsChanged();
}

// Starting a running timer restarts it, so switching checks on again begins a fresh 24 hours.
void FeedUpdater::updateSchedule()
{
    if (checksAutomatically())
        m_schedule.start();
    else
        m_schedule.stop();
}

bool FeedUpdater::isAllowed(const QUrl &url) const
{
    if (url.scheme() == QLatin1String("https"))
        return !url.host().isEmpty();
    if (!m_config.testMode)
        return false;
    return url.scheme() == QLatin1String("file")
           || (url.scheme() == QLatin1String("http") && url.host() == QLatin1String("127.0.0.1"));
}

void FeedUpdater::setChecking(bool on)
{
    if (m_checking == on)
        return;
    m_checking = on;
    emit canCheckChanged();
}

void FeedUpdater::checkForUpdates(bool userInitiated)
{
    // A request during a running check is dropped, not queued, and the running one keeps its own
    // userInitiated value.
    if (m_checking)
        return;
    m_userInitiated = userInitiated;
    setChecking(true);
    QUrl signatureUrl = m_config.feed;
    // Only the path gets the suffix, so a query stays intact: /feed.json?a=1 becomes
    // /feed.json.sig?a=1.
    signatureUrl.setPath(signatureUrl.path() + QStringLiteral(".sig"));
    fetch(m_config.feed, feedLimit, [this, signatureUrl](const QByteArray &feed, const QString &error) {
        if (!error.isEmpty())
            return finish(Outcome::failed, error);
        fetch(signatureUrl, feedLimit, [this, feed](const QByteArray &signature, const QString &error) {
            if (!error.isEmpty())
                return finish(Outcome::failed, error);
            feedFetched(feed, signature);
        });
    });
}

// Reports through `done`, after returning to the caller: either the bytes with an empty error, or
// no bytes and a message.
void FeedUpdater::fetch(const QUrl &url, qint64 limit, Fetched done)
{
    if (!isAllowed(url)) {
        // Answered later, as a fetch would be, so a check always ends after it started.
        QMetaObject::invokeMethod(
            this,
            [url, done = std::move(done)] {
                done({}, L("拒绝从 %@ 下载", url.toDisplayString()));
            },
            Qt::QueuedConnection);
        return;
    }
    QNetworkReply *reply = m_network.get(QNetworkRequest(url));
    // Stops an oversized download early. The abort also ends in finished, with an error set, so it
    // is reported as a failed download.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply, limit](qint64 received, qint64) {
        if (received > limit)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, url, limit, done = std::move(done)] {
        reply->deleteLater();
        if (reply->error() != QNetworkReply::NoError)
            return done({}, L("无法下载 %@：%@", url.toDisplayString(), reply->errorString()));
        // After redirects this is the final address, which has to meet the same rule as the first.
        if (!isAllowed(reply->url()))
            return done({}, L("拒绝跳转到 %@", reply->url().toDisplayString()));
        const QByteArray bytes = reply->readAll();
        // The limit is inclusive: a feed of exactly 1048576 bytes passes, one byte more fails.
        if (bytes.size() > limit)
            return done({}, L("%@ 超过了允许的大小", url.toDisplayString()));
        done(bytes, {});
    });
}

void FeedUpdater::feedFetched(const QByteArray &feed, const QByteArray &signature)
{
    QString error;
    const auto release = UpdateFeed::verifiedRelease(feed, signature, m_config.publicKey, error);
    if (!release)
        return finish(Outcome::failed, error);
    if (!UpdateFeed::isNewer(*release, m_config.version, m_config.build))
        return finish(Outcome::upToDate, release->version);
    // A scheduled check stops at the announcement unless automatic installs are on; a check the
    // user started downloads either way.
    if (!m_userInitiated && !installsAutomatically())
        return finish(Outcome::available, release->version);
    // The size stated in the verified feed serves as the download limit.
    fetch(release->url, release->size, [this, release = *release](const QByteArray &archive, const QString &error) {
        if (!error.isEmpty())
            return finish(Outcome::failed, error);
        archiveFetched(release, archive);
    });
}

void FeedUpdater::archiveFetched(const UpdateFeed::Release &release, const QByteArray &archive)
{
    QString error;
    if (!UpdateFeed::archiveMatches(release, archive, m_config.publicKey, error))
        return finish(Outcome::failed, error);
    // Unpacking can take long, so it runs off this thread on copies of what it needs. The
    // continuation returns to the updater's thread, where an empty string means success.
    QtConcurrent::run([archive, folder = m_config.installFolder, version = release.version, user = m_config.user] {
        return StagedInstall::stage(archive, folder, version, user);
    }).then(this, [this, version = release.version](const QString &error) {
        if (!error.isEmpty())
            return finish(Outcome::failed, error);
        finish(Outcome::staged, version);
    });
}

void FeedUpdater::finish(Outcome outcome, const QString &detail)
{
    if (outcome == Outcome::failed)
        qCWarning(lcUpdates).noquote() << "update check failed:" << detail;
    // Cleared before the result is announced, so a slot on checkFinished already sees canCheck()
    // as true.
    setChecking(false);
    emit checkFinished(outcome, detail, m_userInitiated);
}
