#pragma once

#include <QWidget>

class SettingsHost;
class QComboBox;
class QLabel;
class QPushButton;
class QAbstractButton;
class QButtonGroup;
class SettingsController;
class SwitchButton;

// The general page: the app-wide switches and the language, the update card while updates are
// available, the capture history, the save folder and format, and the permissions. Every control
// shows the controller's state and hands changes to it; the page reads everything again when the
// controller announces a change.
class GeneralPage : public QWidget {
    Q_OBJECT
public:
    GeneralPage(SettingsHost &host, SettingsController &settings, QWidget *parent = nullptr);

    // Reads every control's state again.
    void refresh();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildGeneral();
    QWidget *buildUpdates();
    QWidget *buildHistory();
    QWidget *buildDestination();
    QWidget *buildPermissions();
    SwitchButton *settingSwitch(const char *name, const QString &title);

    SettingsHost &m_host;
    SettingsController &m_settings;
    SwitchButton *m_launch = nullptr;
    QLabel *m_launchDetail = nullptr;
    QComboBox *m_language = nullptr;
    QWidget *m_updateCard = nullptr;
    QPushButton *m_checkNow = nullptr;
    QLabel *m_version = nullptr;
    SwitchButton *m_checks = nullptr;
    SwitchButton *m_installs = nullptr;
    SwitchButton *m_keepsHistory = nullptr;
    QLabel *m_historyDetail = nullptr;
    QComboBox *m_days = nullptr;
    QLabel *m_historyCount = nullptr;
    QPushButton *m_clearHistory = nullptr;
    QLabel *m_folderName = nullptr;
    QLabel *m_folderPath = nullptr;
    QButtonGroup *m_formats = nullptr;
    QLabel *m_formatDetail = nullptr;
    QLabel *m_screenTitle = nullptr;
    QLabel *m_screenDetail = nullptr;
    QLabel *m_screenMark = nullptr;
    QPushButton *m_screenButton = nullptr;
};
