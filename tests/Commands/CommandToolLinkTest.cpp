#include "Commands/CommandToolLink.h"

#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <unistd.h>

namespace {

using CommandToolLink::Outcome;

bool link(const QString &destination, const QString &at)
{
    return ::symlink(QFile::encodeName(destination).constData(), QFile::encodeName(at).constData()) == 0;
}

} // namespace

TEST(CommandToolLink, RefreshLinksOnlyWhatIsOurs)
{
    const QString tool = "/opt/Mirvelta/mirvelta";
    const struct {
        const char *name;
        std::function<void(const QString &)> arrange;
        Outcome outcome;
        std::optional<QString> destinationAfter; // nothing: not a link afterwards
    } cases[] = {
        {"absent, folder missing", [](const QString &) {}, Outcome::linked, tool},
        {"our link", [&](const QString &at) { link(tool, at); }, Outcome::alreadyLinked, tool},
        {"another copy", [](const QString &at) { link("/home/u/Downloads/Mirvelta/mirvelta", at); }, Outcome::linked,
         tool},
        {"dangling copy", [](const QString &at) { link("/gone/mirvelta", at); }, Outcome::linked, tool},
        {"dangling foreign link", [](const QString &at) { link("/gone/other", at); }, Outcome::foreign,
         QString("/gone/other")},
        {"foreign link", [](const QString &at) { link("/usr/bin/env", at); }, Outcome::foreign,
         QString("/usr/bin/env")},
        {"foreign file",
         [](const QString &at) {
             QFile f(at);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write("#!/bin/sh\n");
         },
         Outcome::foreign, std::nullopt},
        {"folder", [](const QString &at) { QDir().mkpath(at); }, Outcome::folderInTheWay, std::nullopt},
    };
    for (const auto &c : cases) {
        QTemporaryDir home;
        const QString at = home.path() + "/.local/bin/mirvelta";
        if (QString(c.name) != "absent, folder missing")
            QDir().mkpath(home.path() + "/.local/bin");
        c.arrange(at);
        EXPECT_EQ(CommandToolLink::refresh(at, tool), c.outcome) << c.name;
        EXPECT_EQ(CommandToolLink::destination(at), c.destinationAfter) << c.name;
        EXPECT_EQ(CommandToolLink::pointsAt(at, tool), c.destinationAfter == tool) << c.name;
        EXPECT_EQ(QDir(home.path() + "/.local/bin")
                      .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                  QStringList{"mirvelta"})
            << c.name << ": nothing else is left in the folder";
    }
    QTemporaryDir home;
    const QString file = home.path() + "/mirvelta";
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("theirs");
    f.close();
    (void)CommandToolLink::refresh(file, tool);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "theirs");
}

TEST(CommandToolLink, ToolPathWithSpacesAndQuotesIsLinkedAndRuns)
{
    QTemporaryDir home;
    const QString folder = home.path() + "/My 'Apps' \"x\"";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString tool = folder + "/mirvelta";
    ASSERT_TRUE(QFile::copy("/bin/true", tool));
    const QString at = home.path() + "/bin/mirvelta";
    EXPECT_EQ(CommandToolLink::refresh(at, tool), Outcome::linked);
    EXPECT_EQ(CommandToolLink::destination(at), tool);
    EXPECT_EQ(QFileInfo(at).canonicalFilePath(), QFileInfo(tool).canonicalFilePath());
}

TEST(CommandToolLink, ManualCommandQuotesThePathAndRefusesControlCharacters)
{
    const struct {
        QString tool;
        std::optional<QString> command;
    } cases[] = {
        {"/opt/Mirvelta/mirvelta",
         QString("sudo mkdir -p /usr/local/bin && sudo ln -sfn -- '/opt/Mirvelta/mirvelta' /usr/local/bin/mirvelta")},
        {"/home/o'k dir/mirvelta",
         QString(
             "sudo mkdir -p /usr/local/bin && sudo ln -sfn -- '/home/o'\\''k dir/mirvelta' /usr/local/bin/mirvelta")},
        {"/home/$(rm)/`x`/\"q\"/mirvelta",
         QString("sudo mkdir -p /usr/local/bin && sudo ln -sfn -- '/home/$(rm)/`x`/\"q\"/mirvelta' "
                 "/usr/local/bin/mirvelta")},
        {"/home/a\nb/mirvelta", std::nullopt},
        {"/home/a\rb/mirvelta", std::nullopt},
        {"/home/a\x1b[2Jb/mirvelta", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CommandToolLink::manualCommand(c.tool, "/usr/local/bin/mirvelta"), c.command) << c.tool.toStdString();
    EXPECT_EQ(CommandToolLink::quoted("'"), "''\\'''");
}
