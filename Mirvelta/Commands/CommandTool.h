#pragma once

#include <optional>
#include <QObject>
#include <QString>

class Toast;

// The command-line tool as the user reaches it: the per-user link on PATH, refreshed at launch,
// the command for a system-wide link, and the MCP client configuration that starts the tool.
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

    // Makes or repoints the link when it is ours to change, then re-reads it. What is in the way
    // is logged with the command that would make a system-wide link instead.
    void refresh();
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
