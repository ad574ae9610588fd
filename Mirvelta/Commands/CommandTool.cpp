/*
 * Holds a cached answer to whether the link at one path leads to the tool at another, and changes
 * that link on request. Both paths are set at construction, and the disk work is left to
 * CommandToolLink. Both methods that may alter the link end in refresh(), so the cached flag
 * follows what the disk holds, not what an install reported.
 */
#include "Commands/CommandTool.h"

#include "Commands/CommandPeer.h"
#include "Commands/McpConfiguration.h"
#include "Glass/Toast.h"
#include "Localization/Localization.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QWidget>
#include <utility>

CommandTool::CommandTool(QString toolPath, QString linkPath, QObject *parent)
    : QObject(parent), m_toolPath(std::move(toolPath)), m_linkPath(std::move(linkPath))
{}

CommandTool::CommandTool(QObject *parent)
    : CommandTool(CommandPeer::installedToolPath(), CommandToolLink::userLinkPath(), parent)
{}

void CommandTool::refresh()
{
    const bool installed = CommandToolLink::pointsAt(m_linkPath, m_toolPath);
    if (installed == m_isInstalled)
        return;
    m_isInstalled = installed;
    emit isInstalledChanged();
}

void CommandTool::linkWhenMissing()
{
    // The outcome is dropped because the refresh() below reads the link afresh, whether or not it
    // was made.
    if (CommandToolLink::inspect(m_linkPath, m_toolPath) == CommandToolLink::Found::nothing)
        (void)CommandToolLink::install(m_linkPath, m_toolPath);
    refresh();
}

CommandToolLink::Outcome CommandTool::install(bool replaceForeign)
{
    const CommandToolLink::Outcome outcome = CommandToolLink::install(m_linkPath, m_toolPath, replaceForeign);
    refresh();
    return outcome;
}

std::optional<QString> CommandTool::manualCommand() const { return CommandToolLink::manualCommand(m_toolPath); }

QString CommandTool::mcpConfiguration() const { return MCPConfiguration::text(m_toolPath); }

void CommandTool::copyMCPConfiguration(Toast &toast) const
{
    QGuiApplication::clipboard()->setText(mcpConfiguration());
    toast.show(L("已拷贝 MCP 配置，粘贴到 AI Agent 的 MCP 设置里即可"), QStringLiteral("clipboard-copy"));
}
