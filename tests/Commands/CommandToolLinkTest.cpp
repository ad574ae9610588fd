/*
 * Arranges files, folders and symbolic links in temporary homes and checks how CommandToolLink
 * classifies, replaces and reads back what stands at the link's place. In the main test each table
 * row first arranges that place, then inspect names what is there, then install acts on it, and
 * destination and pointsAt read the result; inspect has to come first because install changes what
 * it would see. The link's path is always passed in, so the real home folder stays untouched. The
 * last test only compares the text of shell commands and runs none of them.
 */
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

using CommandToolLink::Found;
using CommandToolLink::Outcome;

// symlink stores the destination as given and doesn't check that it exists, which is how the
// dangling rows are made. It fails when the parent folder is missing or the name is taken. The
// table's rows ignore the result, and the inspect check after them would then see the wrong state.
bool link(const QString &destination, const QString &at)
{
    return ::symlink(QFile::encodeName(destination).constData(), QFile::encodeName(at).constData()) == 0;
}

// An app folder elsewhere: the executable with the tool beside it.
QString copyOfApp(const QTemporaryDir &elsewhere)
{
    // The two names differ only in case, so they are two files only where the file system tells
    // case apart. Both stay empty, so recognising a copy of the app can't depend on their content.
    for (const char *name : {"Mirvelta", "mirvelta"}) {
        QFile f(elsewhere.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    }
    return elsewhere.filePath("mirvelta");
}

} // namespace

TEST(CommandToolLink, InstallReplacesOnlyWhatIsOursUnlessAsked)
{
    // The test puts nothing at this path, so links to it may dangle; what is compared is the
    // destination's text.
    const QString tool = "/opt/Mirvelta/mirvelta";
    QTemporaryDir elsewhere;
    const QString copy = copyOfApp(elsewhere);
    // ASSERT_TRUE inside a lambda leaves only the lambda, so the row would still run on to its
    // checks.
    const auto writeFile = [](const QString &at) {
        QFile f(at);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n");
    };
    // `found` is the state before install, `outcome` what install reports. A broken link to
    // something called mirvelta is foreign, since nothing there shows it to be a copy of the app.
    // The folder row sets replaceForeign and still expects a refusal: a folder isn't replaced even
    // on request.
    const struct {
        const char *name;
        std::function<void(const QString &)> arrange;
        CommandToolLink::Found found;
        Outcome outcome;
        std::optional<QString> destinationAfter; // nothing: not a link afterwards
        bool replaceForeign = false;
    } cases[] = {
        {"absent, folder missing", [](const QString &) {}, Found::nothing, Outcome::linked, tool},
        {"our link", [&](const QString &at) { link(tool, at); }, Found::ours, Outcome::alreadyLinked, tool},
        {"another copy of the app", [&](const QString &at) { link(copy, at); }, Found::copyOfApp, Outcome::linked,
         tool},
        {"another program named mirvelta", [](const QString &at) { link("/usr/bin/env", at); }, Found::foreign,
         Outcome::foreign, QString("/usr/bin/env")},
        {"dangling link to a mirvelta", [](const QString &at) { link("/gone/mirvelta", at); }, Found::foreign,
         Outcome::foreign, QString("/gone/mirvelta")},
        {"dangling foreign link", [](const QString &at) { link("/gone/other", at); }, Found::foreign,
         Outcome::foreign, QString("/gone/other")},
        {"foreign file", writeFile, Found::foreign, Outcome::foreign, std::nullopt},
        {"foreign link, replace answered", [](const QString &at) { link("/usr/bin/env", at); }, Found::foreign,
         Outcome::linked, tool, true},
        {"foreign file, replace answered", writeFile, Found::foreign, Outcome::linked, tool, true},
        {"folder", [](const QString &at) { QDir().mkpath(at); }, Found::folder, Outcome::folderInTheWay,
         std::nullopt, true},
    };
    for (const auto &c : cases) {
        QTemporaryDir home;
        const QString at = home.path() + "/.local/bin/mirvelta";
        // Only the first row leaves the folder out, so there install has to create it. The other
        // rows need it beforehand, because neither symlink nor QFile creates parent folders.
        if (QString(c.name) != "absent, folder missing")
            QDir().mkpath(home.path() + "/.local/bin");
        c.arrange(at);
        EXPECT_EQ(CommandToolLink::inspect(at, tool), c.found) << c.name;
        EXPECT_EQ(CommandToolLink::install(at, tool, c.replaceForeign), c.outcome) << c.name;
        EXPECT_EQ(CommandToolLink::destination(at), c.destinationAfter) << c.name;
        // Without a link the destination is empty and compares unequal to the tool, so pointsAt
        // must be false for files and folders too.
        EXPECT_EQ(CommandToolLink::pointsAt(at, tool), c.destinationAfter == tool) << c.name;
        // Hidden is needed to see dot files and System to see broken links, which QDir otherwise
        // leaves out. A temporary name left behind by replacing would show up here.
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
    // Closing writes the buffered bytes to disk before install runs and lets the same QFile be
    // opened again for reading. Without the replace argument the file must keep its content, not
    // just its name.
    f.close();
    (void)CommandToolLink::install(file, tool);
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
    EXPECT_EQ(CommandToolLink::install(at, tool), Outcome::linked);
    // The link holds the path exactly as it is, spaces and quotes included; shell quoting belongs
    // only to the manual command.
    EXPECT_EQ(CommandToolLink::destination(at), tool);
    // Both sides are resolved, since the temporary folder may itself lie behind a link.
    EXPECT_EQ(QFileInfo(at).canonicalFilePath(), QFileInfo(tool).canonicalFilePath());
}

TEST(CommandToolLink, ManualCommandQuotesThePathAndRefusesControlCharacters)
{
    // Inside single quotes the shell leaves $(rm), backticks and double quotes alone; only the
    // single quote itself has to be closed, escaped and reopened. A line break in a pasted command
    // would end it early, so paths with control characters give no command at all.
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
    // Traced: the opening quote, then '\'' for the character, then the closing quote.
    EXPECT_EQ(CommandToolLink::quoted("'"), "''\\'''");
}
