#include "Commands/CommandTool.h"

#include "Commands/CommandPeer.h"
#include "Commands/CommandToolLink.h"
#include "Commands/McpConfiguration.h"
#include "Localization/Localization.h"
#include "Logging/Logging.h"
#include "Shell/Toast.h"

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
    using Outcome = CommandToolLink::Outcome;
    const Outcome outcome = CommandToolLink::refresh(m_linkPath, m_toolPath);
    if (outcome == Outcome::foreign || outcome == Outcome::folderInTheWay) {
        const std::optional<QString> command = manualCommand();
        qCWarning(lcCommands).noquote() << m_linkPath << "belongs to another program and is left alone;"
                                        << (command ? QStringLiteral("a system-wide link: ") + *command
                                                    : QStringLiteral("the tool's path cannot be pasted into a shell"));
    }
    const bool installed = CommandToolLink::pointsAt(m_linkPath, m_toolPath);
    if (installed == m_isInstalled)
        return;
    m_isInstalled = installed;
    emit isInstalledChanged();
}

std::optional<QString> CommandTool::manualCommand() const { return CommandToolLink::manualCommand(m_toolPath); }

QString CommandTool::mcpConfiguration() const { return MCPConfiguration::text(m_toolPath); }

void CommandTool::copyMCPConfiguration(Toast &toast) const
{
    QGuiApplication::clipboard()->setText(mcpConfiguration());
    toast.show(L("已拷贝 MCP 配置，粘贴到 AI Agent 的 MCP 设置里即可"), QStringLiteral("clipboard-copy"));
}
