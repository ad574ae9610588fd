// The tool as a user and an MCP client reach it: the link made at launch or on request, and the
// configuration.
#include "Commands/CommandTool.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// The real built tool, at a path set at compile time; it must be built before these tests run.
const QString builtTool = QStringLiteral(MIRVELTA_BINARY_DIR "/Mirvelta/mirvelta");

// The folder's name has spaces and both kinds of quote, so the link, the process start and the
// JSON configuration all have to carry them intact. QFile::copy keeps the permissions, so the copy
// can be run.
QString copyOfTool(const QTemporaryDir &dir)
{
    const QString folder = dir.path() + "/Apps 'o' \"q\"";
    EXPECT_TRUE(QDir().mkpath(folder));
    const QString tool = folder + "/mirvelta";
    EXPECT_TRUE(QFile::copy(builtTool, tool));
    return tool;
}

} // namespace

TEST(CommandTool, TheLinkIsMadeWhenMissingAndAnotherProgramsOnlyOnRequest)
{
    QTemporaryDir dir;
    const QString tool = copyOfTool(dir);
    CommandTool commandTool(tool, dir.path() + "/home/.local/bin/mirvelta");
    // Connected before the first change, so the counts below cover each signal from here on.
    QSignalSpy changed(&commandTool, &CommandTool::isInstalledChanged);
    commandTool.refresh();
    EXPECT_FALSE(QFileInfo::exists(commandTool.linkPath())) << "reading the link made it";
    commandTool.linkWhenMissing();
    // The second call finds the link in place and changes nothing, hence one signal and not two.
    commandTool.linkWhenMissing();
    EXPECT_TRUE(commandTool.isInstalled());
    EXPECT_EQ(changed.count(), 1);

    QProcess p;
    // QProcess starts the program without a shell, so the quotes in the path need no escaping.
    p.start(commandTool.linkPath(), {"help"});
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_TRUE(p.readAllStandardOutput().startsWith("Usage: mirvelta"));

    // Another program's file in its place is left at launch, and the tool no longer counts as
    // installed; the user's request with the replace answer puts the link back.
    ASSERT_TRUE(QFile::remove(commandTool.linkPath()));
    // The link has to be removed first: opening its path for writing would follow it and empty the
    // tool's copy.
    QFile foreign(commandTool.linkPath());
    ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
    foreign.close();
    commandTool.linkWhenMissing();
    EXPECT_FALSE(commandTool.isInstalled());
    // linkWhenMissing leaves the foreign file but notices that the link is gone, so the state goes
    // from installed to not installed and signals once more.
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(commandTool.install(false), CommandToolLink::Outcome::foreign);
    EXPECT_FALSE(commandTool.isInstalled());
    EXPECT_EQ(commandTool.install(true), CommandToolLink::Outcome::linked);
    EXPECT_TRUE(commandTool.isInstalled());
    EXPECT_EQ(commandTool.install(false), CommandToolLink::Outcome::alreadyLinked);
}

TEST(CommandTool, AnMcpClientStartsTheServerFromTheCopiedConfiguration)
{
    QTemporaryDir dir;
    // Neither linkWhenMissing nor install is called here, so the configuration has to work without
    // a link.
    const CommandTool commandTool(copyOfTool(dir), dir.path() + "/link");
    QGuiApplication::clipboard()->setText(commandTool.mcpConfiguration());
    QFile config(dir.path() + "/mcp.json");
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write(QGuiApplication::clipboard()->text().toUtf8());
    config.close();

    QProcess client;
    // The client is given only the file's path, so how to start the server must come from the
    // configuration.
    client.start("python3", {MIRVELTA_SOURCE_DIR "/tests/Commands/mcp_client.py", config.fileName()});
    ASSERT_TRUE(client.waitForFinished(20000));
    EXPECT_EQ(client.exitCode(), 0) << client.readAllStandardError().toStdString();
    // Trimmed before splitting, as the final newline would otherwise count as a third, empty line.
    const QList<QByteArray> lines = client.readAllStandardOutput().trimmed().split('\n');
    ASSERT_EQ(lines.size(), 2);
    const auto initialized = nlohmann::json::parse(lines[0].toStdString());
    EXPECT_EQ(initialized["result"]["serverInfo"]["name"], "mirvelta");
    const auto tools = nlohmann::json::parse(lines[1].toStdString())["result"]["tools"];
    std::vector<std::string> names;
    for (const auto &t : tools)
        names.push_back(t["name"]);
    // Only the presence of "capture" is checked, so other tools can be added without touching this
    // test.
    EXPECT_NE(std::find(names.begin(), names.end(), "capture"), names.end());
}
