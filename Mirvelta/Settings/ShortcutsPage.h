#pragma once

#include "Capture/CaptureAction.h"

#include <QList>
#include <QWidget>

class SettingsHost;
class QLabel;
class QPushButton;
class SettingsController;

// The global shortcuts: one row per capture action with its key button, which starts recording a
// new shortcut; marks for keys that could not be registered and for clashes with other programs;
// a reset button and a message line. The recording itself is the shortcut routing's.
class ShortcutsPage : public QWidget {
    Q_OBJECT
public:
    ShortcutsPage(SettingsHost &host, SettingsController &settings, QWidget *parent = nullptr);

    void refresh();
    // The symbol of an action's row.
    static QString symbol(CaptureAction action);

private:
    struct Row {
        CaptureAction action;
        QPushButton *key;
        QWidget *conflictLine;
        QLabel *conflict;
        QPushButton *ignore;
        QLabel *unavailable;
    };
    SettingsHost &m_host;
    SettingsController &m_settings;
    QList<Row> m_rows;
    QLabel *m_message = nullptr;
};
