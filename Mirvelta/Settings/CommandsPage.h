#pragma once

#include <QWidget>

class SettingsHost;
class QLabel;
class QPushButton;
class SettingsController;
class SwitchButton;

// The command line and AI page: the switch that lets local programs drive the app, the link of
// the command-line tool, the MCP configuration and a few example commands.
class CommandsPage : public QWidget {
    Q_OBJECT
public:
    CommandsPage(SettingsHost &host, SettingsController &settings, QWidget *parent = nullptr);

    void refresh();

protected:
    void showEvent(QShowEvent *event) override;

private:
    SettingsHost &m_host;
    SettingsController &m_settings;
    SwitchButton *m_allow = nullptr;
    QLabel *m_toolDetail = nullptr;
    QPushButton *m_install = nullptr;
    QPushButton *m_copy = nullptr;
};
