/*
 * Checks when installing is offered, how a version is read out of an executable, and what an
 * install leaves on disk. The tests build a throwaway tree through Home, pass its paths to
 * InstallOffer in an Environment, and read the resulting files back. An install reports through a
 * returned error string and executable path, so those are checked before the folder contents.
 */
#include "Shell/InstallOffer.h"
#include "Settings/Settings.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

namespace {

struct Home {
    PrivateXdg xdg{PrivateXdg::thisProcess};
    QTemporaryDir root;
    QString home() const { return root.filePath(QStringLiteral("home")); }
    InstallOffer::Environment environment(const QString &executable) const
    {
        return {executable, home(), root.filePath(QStringLiteral("applications")), root.filePath(QStringLiteral("hicolor")),
                false};
    }
    // Parent folders are made first because opening a file does not create them. The owner's
    // execute bit is set on top of the permissions the new file got, so the result passes as an
    // executable.
    QString file(const QString &relative, const QByteArray &bytes) const
    {
        const QString path = root.filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        f.close();
        f.setPermissions(f.permissions() | QFile::ExeOwner);
        return path;
    }
};

// A file that cannot be opened reads as empty, so a missing file shows up as a failed comparison
// with the expected bytes.
QByteArray read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(InstallOffer, OfferedOnlyForLooseCopiesUntilDeclined)
{
    Home h;
    const QString loose = h.file(QStringLiteral("Downloads/Mirvelta"), "app");
    const QString installed = h.file(QStringLiteral("home/.local/lib/mirvelta/Mirvelta"), "app");
    EXPECT_TRUE(InstallOffer::shouldOffer(h.environment(loose)));
    EXPECT_FALSE(InstallOffer::shouldOffer(h.environment(installed)));
    InstallOffer::Environment suppressed = h.environment(loose);
    suppressed.suppressed = true;
    EXPECT_FALSE(InstallOffer::shouldOffer(suppressed));
    // decline() is given no environment, so the refusal has to be remembered outside it: the same
    // loose path that was offered above is now refused.
    InstallOffer::decline();
    EXPECT_FALSE(InstallOffer::shouldOffer(h.environment(loose)));
}

TEST(InstallOffer, OurVersionIsReadWithoutRunningTheFile)
{
    // The running test binary is the sample here, so it must itself carry MIRVELTA_VERSION.
    EXPECT_EQ(InstallOffer::versionOf(QCoreApplication::applicationFilePath()),
              QVersionNumber::fromString(QStringLiteral(MIRVELTA_VERSION)));
    Home h;
    EXPECT_EQ(InstallOffer::versionOf(h.file(QStringLiteral("other"), "#!/bin/sh\n")), std::nullopt);
}

TEST(InstallOffer, InstallsTheAppTheToolTheIconAndAMenuEntry)
{
    Home h;
    // The app and the tool differ only in the case of their first letter, so this test needs a
    // case-sensitive file system.
    const QString app = h.file(QStringLiteral("Downloads/build/Mirvelta"), "the app");
    h.file(QStringLiteral("Downloads/build/mirvelta"), "the tool");
    const InstallOffer::Installed installed = InstallOffer::install(h.environment(app));
    ASSERT_EQ(installed.error, QString());
    EXPECT_EQ(installed.executable, InstallOffer::installFolder(h.home()) + QStringLiteral("/Mirvelta"));
    EXPECT_EQ(read(installed.executable), QByteArray("the app"));
    EXPECT_TRUE(QFileInfo(installed.executable).isExecutable());
    EXPECT_EQ(read(InstallOffer::installFolder(h.home()) + QStringLiteral("/mirvelta")), QByteArray("the tool"));
    const QByteArray entry = read(h.root.filePath(QStringLiteral("applications/mirvelta.desktop")));
    // The newlines on both sides pin the whole line: an added argument or quotes around the path
    // would fail.
    EXPECT_TRUE(entry.contains("\nExec=" + installed.executable.toUtf8() + "\n")) << entry.toStdString();
    EXPECT_FALSE(entry.contains("NoDisplay"));
    // The icon the entry names, in every size a theme lookup may ask for.
    EXPECT_TRUE(entry.contains("\nIcon=mirvelta\n"));
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
        const QImage icon(h.root.filePath(QStringLiteral("hicolor/%1x%1/apps/mirvelta.png").arg(size)));
        EXPECT_EQ(icon.size(), QSize(size, size)) << size;
        // Drawn, not blank: the tile's middle is opaque.
        if (!icon.isNull())
            EXPECT_EQ(qAlpha(icon.pixel(size / 2, size / 2)), 255) << size;
    }
    EXPECT_TRUE(read(h.root.filePath(QStringLiteral("hicolor/scalable/apps/mirvelta.svg"))).contains("<svg"));
    // No staging file is left behind.
    EXPECT_EQ(QDir(InstallOffer::installFolder(h.home())).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST(InstallOffer, ANewerInstalledCopyIsKept)
{
    Home h;
    const QString app = h.file(QStringLiteral("Downloads/Mirvelta"), "mirvelta-version:0.1.0\n old");
    const QString newer = h.file(QStringLiteral("home/.local/lib/mirvelta/Mirvelta"), "mirvelta-version:99.0\n new");
    const InstallOffer::Installed installed = InstallOffer::install(h.environment(app));
    EXPECT_EQ(installed.error, QString());
    // Keeping the newer copy counts as success: 99.0 beats 0.1.0, the error stays empty and the
    // path returned is that of the copy already there.
    EXPECT_EQ(installed.executable, newer);
    EXPECT_EQ(read(newer), QByteArray("mirvelta-version:99.0\n new"));
}

TEST(InstallOffer, AFolderThatCannotBeMadeIsAFailure)
{
    Home h;
    const QString app = h.file(QStringLiteral("Downloads/Mirvelta"), "app");
    // With a plain file at .local/lib, the folder .local/lib/mirvelta cannot be created beneath
    // it.
    h.file(QStringLiteral("home/.local/lib"), "a file where a folder goes");
    EXPECT_FALSE(InstallOffer::install(h.environment(app)).error.isEmpty());
}
