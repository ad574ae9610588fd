// Where other programs' saved shortcuts are read from, and the limits on reading them.
#include "AppShortcutFiles.h"
#include "DesktopShortcutFiles.h"
#include "TestEnvironment.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <xkbcommon/xkbcommon-keysyms.h>

namespace {

// Puts a temporary directory at the front of PATH and gives the test its own XDG directories, so
// that install() supplies programs and write() supplies their configurations.
class AppShortcutFilesTest : public ::testing::Test {
protected:
    void install(const char *program)
    {
        QFile file(bin.filePath(QString::fromLatin1(program)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
        file.close();
        // The execute bit matters: a search of PATH passes over files that cannot be run.
        file.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    }
    void write(const QString &relative, const QByteArray &bytes)
    {
        // QFile does not create missing directories when it opens a file, so the parents are made
        // first.
        const QString path = xdg.config() + u'/' + relative;
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    static bool holds(const QList<AppShortcut> &found, const char *program, quint32 keysym)
    {
        return std::ranges::any_of(
            found, [&](const AppShortcut &s) { return s.program == QLatin1String(program) && s.keys.keysym == keysym; });
    }

    // Must stay ahead of the PATH member, whose initialiser reads this directory's path; members
    // are initialised in the order they are declared.
    QTemporaryDir bin;
    ScopedEnv path{"PATH", bin.path() + ":" + qEnvironmentVariable("PATH")};
    PrivateXdg xdg{PrivateXdg::thisProcess};
};

} // namespace

TEST_F(AppShortcutFilesTest, IncludesAreFollowedNineLevelsDeep)
{
    install("i3");
    // Level n binds the n-th letter and includes level n + 1.
    write("i3/config", "set $mod Mod4\nbindsym $mod+a exec a\ninclude level1/*.conf\n");
    // Level 1 binds b, level 9 binds j and level 10 binds k, so the keys found show how deep the
    // reading went. The includes start with ../ because they are resolved from the including
    // file's own directory.
    for (int level = 1; level <= 10; ++level)
        write(QStringLiteral("i3/level%1/keys.conf").arg(level),
              QStringLiteral("bindsym $mod+%1 exec x\ninclude ../level%2/*.conf\n")
                  .arg(QChar(u'a' + level))
                  .arg(level + 1)
                  .toUtf8());
    const QList<AppShortcut> found = AppShortcutFiles::read();
    EXPECT_TRUE(holds(found, "i3", XKB_KEY_a));
    EXPECT_TRUE(holds(found, "i3", XKB_KEY_j)); // level 9
    EXPECT_FALSE(holds(found, "i3", XKB_KEY_k)); // level 10
}

TEST_F(AppShortcutFilesTest, OnlyInstalledProgramsAndFilesBelowTheSizeLimitCount)
{
    // Pads with one long comment line to exactly the given size. The extra 1 subtracted is the
    // final newline: the 15 bytes of bindings used here, in a file of 100, leave room for 84 hash
    // signs.
    const auto padded = [](const QByteArray &bindings, qint64 size) {
        return bindings + QByteArray(size - bindings.size() - 1, '#') + '\n';
    };
    // The limit is inclusive: a file of exactly largestFile bytes is read and one byte more is
    // refused. The last row is far below the limit, so only the missing program can keep it from
    // counting.
    const struct {
        const char *program;
        qint64 size;
        bool counts;
    } cases[] = {
        {"sxhkd", DesktopShortcutFiles::largestFile, true},
        {"sxhkd", DesktopShortcutFiles::largestFile + 1, false},
        {nullptr, 100, false}, // not installed
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.size);
        if (c.program)
            install(c.program);
        else
            QFile::remove(bin.filePath("sxhkd"));
        write("sxhkd/sxhkdrc", padded("super + w\n\tweb\n", c.size));
        EXPECT_EQ(holds(AppShortcutFiles::read(), "sxhkd", XKB_KEY_w), c.counts);
    }
}
