// The feed updater against a feed served over HTTP on 127.0.0.1 in test mode.
#include "Updates/FeedUpdater.h"
#include "Updates/StagedInstall.h"

#include "UpdateSigning.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

namespace {

// Serves fixed bytes by path; anything else is 404.
class FeedServer : public QObject {
public:
    // Keyed by the path as it stands in the request, leading slash included, and looked up at each
    // request, so a test may swap the contents between two checks. An entry with empty bytes still
    // answers 200 with length 0; a 404 needs the entry to be absent.
    QHash<QString, QByteArray> files;

    FeedServer()
    {
        // No port is given, so the system picks a free one and parallel runs don't collide; url()
        // reads it back from the server.
        EXPECT_TRUE(server.listen(QHostAddress::LocalHost));
        connect(&server, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal may stand for several waiting connections, so the loop
            // takes them until none is left. The socket is also the context of the inner
            // connection, which therefore ends with it.
            while (QTcpSocket *socket = server.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    const QByteArray head = socket->readAll();
                    // A request line such as "GET /feed.json HTTP/1.1" split at spaces has the
                    // path at index 1. value(1) gives an empty path for a line without spaces,
                    // which then ends as a 404 instead of an index error.
                    const QString path = QString::fromLatin1(head.split(' ').value(1));
                    const bool found = files.contains(path);
                    const QByteArray body = files.value(path);
                    socket->write((found ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n")
                                  + QByteArray("Content-Length: ") + QByteArray::number(body.size())
                                  + "\r\nConnection: close\r\n\r\n" + body);
                    // Closing this way first sends what is still buffered, so the body is not cut
                    // short.
                    socket->disconnectFromHost();
                });
        });
    }
    QString url(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server.serverPort()).arg(path);
    }

private:
    QTcpServer server;
};

// Packs two executables holding `appText` and returns the bytes of the gzipped tar. The -C option
// puts both names at the root of the archive, with no folder in front of them.
QByteArray makeArchive(const QTemporaryDir &dir, const QByteArray &appText)
{
    const QString content = dir.path() + "/content";
    QDir().mkpath(content);
    for (const char *name : {"Mirvelta", "mirvelta"}) {
        // The file closes at the end of each turn of the loop, which flushes the text to disk
        // before tar reads it.
        QFile f(content + "/" + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(appText);
        // The staging test later checks that this bit has survived packing, staging and the swap.
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    }
    QProcess tar;
    tar.start("tar", {"-czf", dir.path() + "/update.tar.gz", "-C", content, "Mirvelta", "mirvelta"});
    EXPECT_TRUE(tar.waitForFinished(10000));
    QFile f(dir.path() + "/update.tar.gz");
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

// The tests may run as root, which never installs; they stand in for an ordinary user.
constexpr uid_t ordinaryUser = 1000;

class FeedUpdaterTest : public ::testing::Test {
protected:
    // Must stay the first member: settings, install and archive use its path in their own
    // initialisers, which run in declaration order. Destruction runs in reverse, so the folder
    // outlives them.
    QTemporaryDir dir;
    Publisher publisher;
    FeedServer server;
    QSettings settings{dir.path() + "/settings.ini", QSettings::IniFormat};
    QString install = dir.path() + "/opt/mirvelta";
    QByteArray archive = makeArchive(dir, "new version");

    void SetUp() override
    {
        QDir().mkpath(install);
        QFile old(install + "/Mirvelta");
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old version");
    }
    // Puts the three files up as given, without checking that they belong together; the bad-feed
    // cases rely on that to serve mismatched sets.
    void publish(const QByteArray &feed, const QByteArray &signature, const QByteArray &served)
    {
        server.files["/feed.json"] = feed;
        server.files["/feed.json.sig"] = signature;
        server.files["/update.tar.gz"] = served;
    }
    // The running version is given as 1.0.0, so the publisher's default 9.0.0 is an update and
    // 0.9.0 is not. Settings live in the fixture and are shared by the updaters a test makes.
    std::unique_ptr<FeedUpdater> updater(const QByteArray &key, bool testMode = true)
    {
        return std::make_unique<FeedUpdater>(
            FeedUpdater::Config{QUrl(server.url("/feed.json")), key, install, "1.0.0", 5, testMode, ordinaryUser},
            settings);
    }
    // Runs one user-started check to its end.
    std::pair<UpdaterBackend::Outcome, QString> check(FeedUpdater &u)
    {
        // The spy is set up before the check starts, so an end signalled early is still recorded.
        QSignalSpy finished(&u, &FeedUpdater::checkFinished);
        u.checkForUpdates(true);
        // The check must still be under way when the call returns, even in a case bound to fail
        // such as a missing key.
        EXPECT_FALSE(u.canCheck());
        // The count is looked at first because wait() notices just signals that come after it is
        // called.
        EXPECT_TRUE(finished.count() == 1 || finished.wait(20000));
        EXPECT_TRUE(u.canCheck());
        // After a timeout the spy is empty and indexing it would be invalid. The expectation above
        // has already failed the test by then, so this "failed" can't pass for a real one.
        if (finished.isEmpty())
            return {UpdaterBackend::Outcome::failed, "no end"};
        return {finished[0][0].value<UpdaterBackend::Outcome>(), finished[0][1].toString()};
    }
    // An unreadable file gives empty bytes, which equal neither the old nor the new text, so the
    // comparison fails.
    QByteArray installedApp()
    {
        QFile f(install + "/Mirvelta");
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

} // namespace

TEST_F(FeedUpdaterTest, SignedNewerArchiveIsStagedAndSwappedInAtQuit)
{
    const QByteArray feed = publisher.feed(archive, server.url("/update.tar.gz"));
    publish(feed, publisher.sign(feed), archive);
    auto u = updater(publisher.key());
    EXPECT_EQ(check(*u), std::make_pair(UpdaterBackend::Outcome::staged, QString("9.0.0")));
    EXPECT_EQ(installedApp(), "old version") << "never in place";
    ASSERT_TRUE(StagedInstall::hasStaged(install));
    // The refusal for uid 0 must also leave the staged copy intact, since the next step applies
    // it.
    EXPECT_FALSE(StagedInstall::apply(install, 0)) << "never as root";
    ASSERT_TRUE(StagedInstall::apply(install, ordinaryUser));
    EXPECT_EQ(installedApp(), "new version");
    EXPECT_TRUE(QFileInfo(install + "/mirvelta").isExecutable());
    EXPECT_FALSE(QFileInfo::exists(StagedInstall::stagedFolder(install)));
    EXPECT_FALSE(StagedInstall::apply(install, ordinaryUser)) << "nothing is left to swap";
    // stage() reports through its returned text: a non-empty one means it refused, and then
    // nothing may be left staged.
    EXPECT_FALSE(StagedInstall::stage(archive, install, "9.0.0", 0).isEmpty()) << "never as root";
    EXPECT_FALSE(StagedInstall::hasStaged(install));
}

TEST_F(FeedUpdaterTest, NothingIsStagedFromABadFeedOrArchive)
{
    const Publisher stranger;
    const QByteArray feed = publisher.feed(archive, server.url("/update.tar.gz"));
    // Build 99 is far above the running one, yet version 0.9.0 is below 1.0.0: a higher build must
    // not make up for an older version.
    const QByteArray downgrade = publisher.feed(archive, server.url("/update.tar.gz"), "0.9.0", 99);
    QByteArray flipped = archive;
    // Flipping the lowest bit of the middle byte keeps the length, so a size check alone could not
    // catch it.
    flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 1);
    // Each row departs from the good set in one respect. The downgrade is properly signed, so it
    // ends as up to date and not as a failure.
    const struct {
        const char *name;
        QByteArray feed, signature, served, key;
        UpdaterBackend::Outcome outcome;
    } cases[] = {
        {"flipped archive byte", feed, publisher.sign(feed), flipped, publisher.key(), UpdaterBackend::Outcome::failed},
        {"feed signed by another key", feed, stranger.sign(feed), archive, publisher.key(),
         UpdaterBackend::Outcome::failed},
        {"downgrade", downgrade, publisher.sign(downgrade), archive, publisher.key(), UpdaterBackend::Outcome::upToDate},
        {"missing key", feed, publisher.sign(feed), archive, {}, UpdaterBackend::Outcome::failed},
        {"no signature file", feed, {}, archive, publisher.key(), UpdaterBackend::Outcome::failed},
    };
    for (const auto &c : cases) {
        publish(c.feed, c.signature, c.served);
        // publish() has stored an empty entry, which would be served as 200 with no body. Removing
        // it makes the request a real 404.
        if (c.signature.isEmpty())
            server.files.remove("/feed.json.sig");
        auto u = updater(c.key);
        EXPECT_EQ(check(*u).first, c.outcome) << c.name;
        EXPECT_FALSE(StagedInstall::hasStaged(install)) << c.name;
        EXPECT_EQ(installedApp(), "old version") << c.name;
    }
}

TEST_F(FeedUpdaterTest, OnlyHttpsOutsideTestMode)
{
    const QByteArray feed = publisher.feed(archive, server.url("/update.tar.gz"));
    publish(feed, publisher.sign(feed), archive);
    // Feed, signature and archive are all good here, so the plain HTTP address is what is left to
    // refuse once test mode is off.
    auto u = updater(publisher.key(), false);
    const auto [outcome, detail] = check(*u);
    EXPECT_EQ(outcome, UpdaterBackend::Outcome::failed);
    // The start of the message ties the failure to the refused address and not to a network or
    // signature error.
    EXPECT_TRUE(detail.startsWith(QStringLiteral("拒绝从 "))) << detail.toStdString();
    EXPECT_TRUE(u->isAllowed(QUrl("https://updates.example/feed.json")));
    EXPECT_FALSE(u->isAllowed(QUrl("file:///tmp/feed.json")));
    EXPECT_FALSE(updater(publisher.key())->isAllowed(QUrl("http://10.0.0.1/feed.json")));
    EXPECT_TRUE(updater(publisher.key())->isAllowed(QUrl("file:///tmp/feed.json")));
}
