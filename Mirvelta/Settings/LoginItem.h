#pragma once

#include <QObject>
#include <QString>

// Starting at login through the desktop's autostart folder: one desktop entry,
// $XDG_CONFIG_HOME/autostart/mirvelta.desktop, that starts the installed executable. Nothing is
// registered without the user: the switch alone writes or removes the entry.
class LoginItem : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool launchesAtLogin READ launchesAtLogin NOTIFY changed)
public:
    struct Paths {
        QString executable; // this process's executable, links not yet resolved
        QString home;
        QString autostartFolder;
    };
    // The running process's paths.
    static Paths current();

    explicit LoginItem(Paths paths = current(), QObject *parent = nullptr);

    // Whether this copy runs from where packages and user installs put programs (/usr, /opt,
    // ~/.local), links resolved: a copy in a download folder would vanish from under the entry.
    static bool isInstalledCopy(const QString &executable, const QString &home);
    bool canLaunchAtLogin() const;

    bool launchesAtLogin() const { return m_launchesAtLogin; }
    // The desktop never asks to approve an autostart entry.
    static constexpr bool needsApproval() { return false; }

    // Reads the entry's presence again.
    void refresh();
    // The switch. Turning it on from a copy that is not installed changes nothing; a failure comes
    // back as the text to show, empty on success. Either way the state is read again.
    QString setLaunchesAtLogin(bool on);

    QString entryPath() const;
    // A desktop entry that starts an executable, for the autostart folder or the application menu;
    // empty when the path cannot be written into one (a control character).
    enum class EntryUse { autostart, menu };
    static QByteArray desktopEntry(const QString &executable, EntryUse use = EntryUse::autostart);
    // One argument of an Exec line, quoted and escaped by the Desktop Entry rules.
    static QString execArgument(const QString &argument);

signals:
    void changed();

private:
    Paths m_paths;
    bool m_launchesAtLogin = false;
};
