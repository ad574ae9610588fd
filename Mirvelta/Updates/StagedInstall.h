#pragma once

#include <QByteArray>
#include <QString>
#include <unistd.h>

// A new version unpacked beside the install folder and swapped in when the app quits. The install
// folder is never written into: the staged folder and the install folder trade places in one
// rename, and the old version is removed afterwards.
namespace StagedInstall {

// <install folder>.staged
QString stagedFolder(const QString &installFolder);
// Unpacks a verified archive, as `user`, (tar, any compression tar knows) into the staged folder, replacing an
// earlier one. Refuses to run as root and refuses an archive without both programs at its top.
// Returns the failure, or an empty string.
QString stage(const QByteArray &archive, const QString &installFolder, const QString &version,
              uid_t user = ::geteuid());
// Whether a complete staged version waits.
bool hasStaged(const QString &installFolder);
// At quit: swaps the staged folder in and removes the old version. False, logged, when nothing
// could be swapped; the running install is then untouched.
bool apply(const QString &installFolder, uid_t user = ::geteuid());

} // namespace StagedInstall
