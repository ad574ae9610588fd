/*
 * Checks how a program path becomes a login entry, which paths count as installed, and how the
 * switch writes, removes and remembers that entry. The first two tests call static helpers on
 * plain paths; the other two build a LoginItem from a program path, a home folder and an autostart
 * folder inside a temporary root. The switch returns an empty string unless writing fails, so the
 * tests read the state back after each turn.
 */
#include "Settings/LoginItem.h"
#include "Settings/Settings.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

TEST(LoginItem, ExecArgumentsAreQuotedByTheDesktopEntryRules)
{
    // Two layers of escaping meet here: quoting puts one backslash before a quote, dollar or
    // backslash, then the desktop file's string rule doubles every backslash. So $ ends up behind
    // two backslashes, and a single backslash becomes four. A space or an apostrophe only forces
    // the quotes, and % is doubled because it starts a field code.
    const struct {
        const char *argument;
        const char *exec;
    } cases[] = {
        {"/usr/bin/mirvelta", "/usr/bin/mirvelta"},
        {"/home/a b/.local/bin/mirvelta", "\"/home/a b/.local/bin/mirvelta\""},
        {"/opt/100%/mirvelta", "/opt/100%%/mirvelta"},
        {"/opt/it's/m", "\"/opt/it's/m\""},
        {"/opt/say \"hi\"/m", R"("/opt/say \\"hi\\"/m")"},
        {"/opt/$HOME/m", R"("/opt/\\$HOME/m")"},
        {"/opt/back\\slash/m", R"("/opt/back\\\\slash/m")"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LoginItem::execArgument(QString::fromUtf8(c.argument)), QString::fromUtf8(c.exec)) << c.argument;
    // A line break would end the Exec line early, so such a path yields no entry at all.
    EXPECT_TRUE(LoginItem::desktopEntry(QStringLiteral("/opt/a\nb")).isEmpty());
    EXPECT_TRUE(LoginItem::desktopEntry(QStringLiteral("/usr/bin/mirvelta")).contains("\nExec=/usr/bin/mirvelta\n"));
}

TEST(LoginItem, InstalledCopiesAreUnderSystemOrUserProgramFolders)
{
    QTemporaryDir root;
    const QString home = root.path() + QStringLiteral("/home");
    const QString installed = home + QStringLiteral("/.local/lib/mirvelta/mirvelta");
    const QString downloaded = home + QStringLiteral("/Downloads/mirvelta");
    // Ends in ".local" without being that folder, so a bare text search for ".local/" would
    // wrongly accept it.
    const QString lookalike = home + QStringLiteral("/not.local/mirvelta");
    for (const QString &file : {installed, downloaded, lookalike}) {
        QDir().mkpath(QFileInfo(file).path());
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString linkToDownload = home + QStringLiteral("/.local/bin/mirvelta");
    QDir().mkpath(QFileInfo(linkToDownload).path());
    ASSERT_TRUE(QFile::link(downloaded, linkToDownload));

    EXPECT_TRUE(LoginItem::isInstalledCopy(installed, home));
    EXPECT_FALSE(LoginItem::isInstalledCopy(downloaded, home));
    EXPECT_FALSE(LoginItem::isInstalledCopy(lookalike, home));
    // A link in an installed place to a copy elsewhere is not installed.
    EXPECT_FALSE(LoginItem::isInstalledCopy(linkToDownload, home));
    // The folder exists by now but the file does not: being in the right place is not enough.
    EXPECT_FALSE(LoginItem::isInstalledCopy(home + QStringLiteral("/.local/missing"), home));
    EXPECT_TRUE(LoginItem::isInstalledCopy(QStringLiteral("/usr/bin/env"), home));
}

TEST(LoginItem, TheSwitchWritesAndRemovesTheEntryAndIsRemembered)
{
    PrivateXdg xdg(PrivateXdg::thisProcess);
    QTemporaryDir root;
    const QString autostart = root.path() + QStringLiteral("/autostart");
    // The autostart folder does not exist yet, so turning the switch on has to create it.
    LoginItem installed({QStringLiteral("/usr/bin/env"), root.path(), autostart});
    EXPECT_FALSE(installed.launchesAtLogin());
    EXPECT_FALSE(Settings::open()->contains("launchAtLoginConfigured"));

    EXPECT_EQ(installed.setLaunchesAtLogin(true), QString());
    EXPECT_TRUE(installed.launchesAtLogin());
    QFile entry(installed.entryPath());
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    EXPECT_TRUE(entry.readAll().contains("\nExec=/usr/bin/env\n"));
    EXPECT_EQ(Settings::open()->value("launchAtLoginConfigured"), QVariant(true));

    EXPECT_EQ(installed.setLaunchesAtLogin(false), QString());
    EXPECT_FALSE(installed.launchesAtLogin());
    EXPECT_FALSE(QFile::exists(installed.entryPath()));
    // Off again when nothing is registered: nothing changes but the key stays.
    EXPECT_EQ(installed.setLaunchesAtLogin(false), QString());
    EXPECT_TRUE(Settings::open()->contains("launchAtLoginConfigured"));

    // A copy that is not installed cannot turn it on, and says nothing.
    LoginItem loose({root.path() + QStringLiteral("/mirvelta"), root.path(), autostart});
    // Empty here means refused, not done; only launchesAtLogin tells the two apart.
    EXPECT_EQ(loose.setLaunchesAtLogin(true), QString());
    EXPECT_FALSE(loose.launchesAtLogin());
}

TEST(LoginItem, AFailedWriteIsReported)
{
    PrivateXdg xdg(PrivateXdg::thisProcess);
    QTemporaryDir root;
    // A file where the folder should be.
    const QString autostart = root.path() + QStringLiteral("/autostart");
    // Opening creates the file, which blocks the folder even for root, unlike permissions.
    QFile blocker(autostart);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    LoginItem item({QStringLiteral("/usr/bin/env"), root.path(), autostart});
    EXPECT_FALSE(item.setLaunchesAtLogin(true).isEmpty());
    EXPECT_FALSE(item.launchesAtLogin());
}
