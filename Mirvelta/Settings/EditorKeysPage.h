#pragma once

#include "Shortcuts/EditorCommand.h"

#include <QList>
#include <QWidget>

class SettingsHost;
class QComboBox;
class SettingsController;

// The editors' single keys: every editor command in two columns, a key picker for the commands
// that can be rebound and the fixed key of the others, with a reset button.
class EditorKeysPage : public QWidget {
    Q_OBJECT
public:
    EditorKeysPage(SettingsHost &host, SettingsController &settings, QWidget *parent = nullptr);

    void refresh();

private:
    QWidget *column(const QList<EditorCommand> &commands);

    SettingsHost &m_host;
    SettingsController &m_settings;
    QList<std::pair<EditorCommand, QComboBox *>> m_pickers;
};
