#pragma once

#include "Commands/CommandToolLink.h"

#include <optional>
#include <QObject>
#include <QString>

class Toast;

// The command-line tool as the user reaches it: the per-user link on PATH, the command for a
// system-wide link, and the MCP client configuration that starts the tool.
class CommandTool : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isInstalled READ isInstalled NOTIFY isInstalledChanged)

public:
    // Tests name their own tool and link.
    explicit CommandTool(QString toolPath, QString linkPath, QObject *parent = nullptr);
    // The installed tool beside the app, linked from ~/.local/bin.
    explicit CommandTool(QObject *parent = nullptr);

    const QString &toolPath() const { return m_toolPath; }
    const QString &linkPath() const { return m_linkPath; }
    // Whether the link points at this app's tool; only refresh() changes it.
    bool isInstalled() const { return m_isInstalled; }

    // Re-reads the link; changes nothing on disk.
    void refresh();
    // At launch with the commands allowed: makes the link when nothing is at its path.
    void linkWhenMissing();
    // The user's request: makes or repoints the link, replacing another program's file or link
    // only with `replaceForeign`, then re-reads it.
    CommandToolLink::Outcome install(bool replaceForeign);
    // The system-wide link's command for the user to run; nothing when the path cannot be pasted.
    std::optional<QString> manualCommand() const;
    QString mcpConfiguration() const;
    // Puts the MCP configuration on the clipboard and says so.
    void copyMCPConfiguration(Toast &toast) const;

signals:
    void isInstalledChanged();

private:
    QString m_toolPath;
    QString m_linkPath;
    bool m_isInstalled = false;
};
