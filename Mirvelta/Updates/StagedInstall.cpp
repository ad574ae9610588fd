/*
 * Unpacks a downloaded version into a folder beside the install and later exchanges the two
 * folders in one rename. stage() writes a marker file as the last step of filling the folder, and
 * hasStaged() and apply() go by that marker, so a half-filled folder is not swapped in. Both
 * stage() and apply() refuse user id 0.
 */
#include "Updates/StagedInstall.h"

#include "Files/FileToolkit.h"
#include "Localization/Localization.h"
#include "Localization/SystemErrorText.h"
#include "Logging/Logging.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <unistd.h>

namespace StagedInstall {

namespace {

const QString marker = QStringLiteral(".mirvelta-staged");

} // namespace

QString stagedFolder(const QString &installFolder)
{
    // Cleaning drops a trailing slash: /home/u/app/ gives /home/u/app.staged, a sibling, and not a
    // folder inside the install.
    return QDir::cleanPath(installFolder) + QStringLiteral(".staged");
}

QString stage(const QByteArray &archive, const QString &installFolder, const QString &version, uid_t user)
{
    if (user == 0)
        return L("不会以 root 身份安装更新");
    const QString staged = stagedFolder(installFolder);
    // The earlier version goes first, marker included, so a failure further down cannot leave it
    // waiting as if it were the new one.
    if (QFileInfo::exists(staged) && !QDir(staged).removeRecursively())
        return L("无法删除之前下载的版本 %@", staged);
    const QString archivePath = staged + QStringLiteral(".archive");
    if (const auto written = FileToolkit::writeAtomically(archivePath, archive); !written)
        return L("无法保存安装包：%@", systemErrorText(written.error()));
    QString error;
    if (!QDir().mkpath(staged)) {
        error = L("无法创建 %@", staged);
    } else {
        // tar itself refuses absolute names and ".." members; nothing unpacked is ever run here.
        QProcess tar;
        // Arguments are passed as a list without a shell, so spaces in paths need no quoting.
        // Unpacked files belong to the current user, not to the owner recorded in the archive.
        tar.start(QStringLiteral("tar"),
                  {QStringLiteral("--extract"), QStringLiteral("--no-same-owner"), QStringLiteral("--file"),
                   archivePath, QStringLiteral("--directory"), staged});
        // The wait, at most two minutes, also fails when tar cannot be started.
        if (!tar.waitForFinished(120000) || tar.exitStatus() != QProcess::NormalExit || tar.exitCode() != 0)
            error = L("无法解开安装包：%@", QString::fromLocal8Bit(tar.readAllStandardError()).trimmed());
        else if (!QFileInfo(staged + QStringLiteral("/Mirvelta")).isExecutable()
                 || !QFileInfo(staged + QStringLiteral("/mirvelta")).isExecutable())
            error = L("安装包的顶层没有 Mirvelta 和它的命令行工具");
        else if (const auto done = FileToolkit::writeAtomically(staged + QLatin1Char('/') + marker, version.toUtf8());
                 !done)
            error = L("无法标记下载的版本：%@", systemErrorText(done.error()));
    }
    // Reached on success and failure alike; a leftover archive is logged but does not fail the
    // staging.
    if (const auto removed = FileToolkit::removeFile(archivePath); !removed)
        qCWarning(lcUpdates) << "cannot remove" << archivePath << ":" << removed;
    if (!error.isEmpty() && QFileInfo::exists(staged))
        (void)QDir(staged).removeRecursively();
    return error;
}

bool hasStaged(const QString &installFolder)
{
    return QFileInfo(stagedFolder(installFolder) + QLatin1Char('/') + marker).isFile();
}

bool apply(const QString &installFolder, uid_t user)
{
    if (!hasStaged(installFolder))
        return false;
    if (user == 0) {
        qCWarning(lcUpdates) << "a staged update is not installed as root";
        return false;
    }
    const QString staged = stagedFolder(installFolder);
    const QByteArray from = QFile::encodeName(staged), to = QFile::encodeName(QDir::cleanPath(installFolder));
    // The exchange is atomic and needs both folders to exist, so the install path never goes
    // missing in between. On failure both stay where they were.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) != 0) {
        qCWarning(lcUpdates) << "cannot swap in the staged update at" << staged << ":" << std::strerror(errno);
        return false;
    }
    // The old version now sits under the staged name.
    if (!QDir(staged).removeRecursively())
        qCWarning(lcUpdates) << "the previous version could not be removed from" << staged;
    (void)FileToolkit::removeFile(QDir::cleanPath(installFolder) + QLatin1Char('/') + marker);
    // The new version is in place by now, so trouble while cleaning up does not change the result.
    return true;
}

} // namespace StagedInstall
