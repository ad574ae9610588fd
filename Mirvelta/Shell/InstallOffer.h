#pragma once

#include <functional>
#include <optional>
#include <QFuture>
#include <QMessageBox>
#include <QString>
#include <QVersionNumber>

// A copy started from a download or build folder offers, at each such launch until declined, to
// install itself for this user: the executable (and the command-line tool beside it) into
// ~/.local/lib/mirvelta, the app's icon and an entry in the desktop's application menu, then a
// relaunch from there.
namespace InstallOffer {

struct Environment {
    QString executable; // this process's executable
    QString home;
    QString applicationsFolder; // where desktop entries for the menu go
    QString iconTheme; // the user's hicolor icon theme folder, where the app's icon goes
    bool suppressed = false; // tests and scripts/run say so through MIRVELTA_NO_INSTALL_OFFER
};
Environment current();

bool shouldOffer(const Environment &environment);
// "不安装": no offer at any later launch.
void decline();

struct Installed {
    QString executable; // the installed app, to relaunch
    QString error; // empty on success
};
// Copies through a hidden staging name and a rename, never in place; never replaces a newer copy
// (that one is kept and relaunched instead).
Installed install(const Environment &environment);

// The offer itself: asks through `ask` (an application-modal alert), installs on "安装" and then
// relaunches through `relaunch` (which quits this process); on a failure it says so through `ask`.
using Ask = std::function<QFuture<QMessageBox::ButtonRole>(QMessageBox *)>;
void offer(const Environment &environment, QObject *context, const Ask &ask,
           const std::function<void(const QString &executable)> &relaunch);

QString installFolder(const QString &home);
// The version an executable of ours carries; none for other files.
std::optional<QVersionNumber> versionOf(const QString &executable);

} // namespace InstallOffer
