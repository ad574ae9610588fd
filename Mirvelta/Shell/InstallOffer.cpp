/*
 * Decides whether to offer a per-user installation, asks the user, copies the program and sets up
 * its menu entry. The path runs from current() through shouldOffer() to offer(), which calls
 * install() after consent and then relaunches the installed copy. Only a failure to make the
 * folder or copy the app counts as an error; a missing tool, icon or menu entry is logged and the
 * relaunch goes ahead.
 */
#include "Shell/InstallOffer.h"

#include "Common/AppIcon.h"
#include "Files/FileToolkit.h"
#include "Localization/Localization.h"
#include "Localization/SystemErrorText.h"
#include "Logging/Logging.h"
#include "Settings/LoginItem.h"
#include "Settings/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QStandardPaths>
#include <sys/stat.h>
#include <unistd.h>

namespace InstallOffer {

namespace {

// Written by decline() and read by shouldOffer(), so both must use this one key.
constexpr const char *declinedKey = "installOfferDeclined";
constexpr char versionMarker[] = "mirvelta-version:";
// Kept in the executable so another copy's version can be read without running it.
[[gnu::used]] const char embeddedVersion[] = "mirvelta-version:" MIRVELTA_VERSION "\n";
// 1 GiB, the most copyThrough lets readWholeFile take into memory.
constexpr qsizetype executableLimit = qsizetype(1) << 30;

// Reads the whole source, writes it to a pending file in the open folder, then gives it its final
// name. A failed read or write returns before that last step, so an existing file of that name
// stays as it was.
FileToolkit::Status copyThrough(const QString &source, int folder, const QString &name)
{
    QByteArray bytes;
    if (FileToolkit::Status read = FileToolkit::readWholeFile(source, executableLimit, bytes); !read)
        return read;
    // Mode 0755 keeps the copy executable for everyone and writable by its owner only.
    FileToolkit::PendingFile pending(folder, name, bytes, 0755);
    if (!pending.written())
        return pending.written();
    return pending.place(name, FileToolkit::Existing::replace);
}

} // namespace

Environment current()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // The variable counts as soon as it is set, even to an empty value.
    return {QCoreApplication::applicationFilePath(), FileToolkit::homeFolder(), data + QStringLiteral("/applications"),
            data + QStringLiteral("/icons/hicolor"), qEnvironmentVariableIsSet("MIRVELTA_NO_INSTALL_OFFER")};
}

QString installFolder(const QString &home) { return home + QStringLiteral("/.local/lib/mirvelta"); }

bool shouldOffer(const Environment &environment)
{
    // Suppression is tested first, so such runs do not open the settings here.
    if (environment.suppressed || Settings::open()->value(declinedKey).toBool())
        return false;
    return !LoginItem::isInstalledCopy(environment.executable, environment.home);
}

void decline() { Settings::open()->setValue(declinedKey, true); }

std::optional<QVersionNumber> versionOf(const QString &executable)
{
    QFile file(executable);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Mapping avoids reading a large executable into memory. The view is valid only while the file
    // is open; the version is copied out before returning.
    const uchar *bytes = file.map(0, file.size());
    if (!bytes)
        return std::nullopt;
    const QByteArrayView all(bytes, file.size());
    const qsizetype at = all.indexOf(QByteArrayView(versionMarker));
    if (at < 0)
        return std::nullopt;
    // sizeof counts the closing zero, hence the minus one: the marker's 17 characters are skipped.
    const QByteArrayView rest = all.sliced(at + qsizetype(sizeof(versionMarker)) - 1);
    const qsizetype end = rest.indexOf('\n');
    // Rejects a missing newline, an empty version and text longer than 32 characters.
    if (end <= 0 || end > 32)
        return std::nullopt;
    const QVersionNumber version = QVersionNumber::fromString(QString::fromLatin1(rest.first(end)));
    // Text that does not start with a number parses to a null version, which is reported as none.
    return version.isNull() ? std::nullopt : std::optional(version);
}

Installed install(const Environment &environment)
{
    // Links are resolved so that the command-line tool is looked for beside the real file.
    const QString source = QFileInfo(environment.executable).canonicalFilePath();
    const QString folder = installFolder(environment.home);
    const QString target = folder + QStringLiteral("/Mirvelta");
    // The target is filled in at once, so the path that keeps a newer copy returns it for the
    // relaunch too.
    Installed result{target, {}};
    FileToolkit::Descriptor folderFd;
    if (FileToolkit::Status opened = FileToolkit::openPrivateFolder(folder, folderFd); !opened) {
        qCWarning(lcShell) << "could not make" << folder << opened;
        result.error = systemErrorText(opened.error());
        return result;
    }
    const std::optional<QVersionNumber> ours = versionOf(source);
    const std::optional<QVersionNumber> there = versionOf(target);
    // Only a strictly newer copy is kept. Numbers compare by segment, so 1.10 beats 1.9; an equal
    // version, or one that cannot be read on either side, is copied over.
    if (ours && there && *there > *ours) {
        qCInfo(lcShell) << "a newer Mirvelta is installed already (" << there->toString() << "); it opens instead";
    } else if (FileToolkit::Status copied = copyThrough(source, folderFd.get(), QStringLiteral("Mirvelta")); !copied) {
        qCWarning(lcShell) << "could not install" << source << "into" << folder << copied;
        result.error = systemErrorText(copied.error());
        return result;
    } else {
        // The command-line tool travels with the app when it sits beside it.
        const QString tool = QFileInfo(source).dir().filePath(QStringLiteral("mirvelta"));
        if (QFileInfo(tool).isExecutable()) {
            // Failure here is only logged, as the app itself is already in place.
            if (FileToolkit::Status toolCopied = copyThrough(tool, folderFd.get(), QStringLiteral("mirvelta"));
                !toolCopied)
                qCWarning(lcShell) << "the command-line tool was not installed:" << toolCopied;
        }
    }
    // The menu entry names the icon; without it the menu shows a blank, which is all a failure costs.
    if (const QString failed = AppIcon::install(environment.iconTheme); !failed.isEmpty())
        qCWarning(lcShell) << "the app's icon was not installed into" << environment.iconTheme << ":" << failed;
    // The entry points to the installed path, not to the copy now running.
    const QByteArray entry = LoginItem::desktopEntry(target, LoginItem::EntryUse::menu);
    if (!QDir().mkpath(environment.applicationsFolder))
        qCWarning(lcShell) << "no menu entry: could not make" << environment.applicationsFolder;
    else if (FileToolkit::Status written =
                 FileToolkit::writeAtomically(environment.applicationsFolder + QStringLiteral("/mirvelta.desktop"),
                                              entry, FileToolkit::Existing::replace, 0644);
             !written)
        qCWarning(lcShell) << "no menu entry:" << written;
    return result;
}

void offer(const Environment &environment, QObject *context, const Ask &ask,
           const std::function<void(const QString &executable)> &relaunch)
{
    auto *question = new QMessageBox(QMessageBox::Question, QStringLiteral("Mirvelta"), {});
    question->setText(L("为当前用户安装 Mirvelta？"));
    question->setInformativeText(L("安装后可以从应用菜单打开 Mirvelta，也能设为登录时启动。装好后会自动重新打开。"));
    QPushButton *accept = question->addButton(L("安装"), QMessageBox::AcceptRole);
    question->addButton(L("不安装"), QMessageBox::RejectRole);
    // Pressing Enter accepts the installation.
    question->setDefaultButton(accept);
    // The answer arrives after offer() has returned, so everything is captured by value. Naming
    // the context runs the handler in its thread and drops it if the context is gone.
    ask(question).then(context, [environment, context, ask, relaunch](QMessageBox::ButtonRole answer) {
        if (answer == QMessageBox::RejectRole) {
            decline();
            return;
        }
        // Any other role neither installs nor records a refusal, so a later launch can ask again.
        if (answer != QMessageBox::AcceptRole)
            return;
        const Installed installed = install(environment);
        if (installed.error.isEmpty()) {
            relaunch(installed.executable);
            return;
        }
        // Nothing is recorded as declined on this path, so the offer can come back at the next
        // launch.
        auto *failure = new QMessageBox(QMessageBox::Warning, QStringLiteral("Mirvelta"), {});
        failure->setText(L("没能安装 Mirvelta"));
        failure->setInformativeText(
            L("请把 Mirvelta 复制到 %@ 再从那里打开。（%@）", installFolder(environment.home), installed.error));
        failure->addButton(L("好"), QMessageBox::AcceptRole);
        ask(failure).then(context, [](QMessageBox::ButtonRole) {});
    });
}

} // namespace InstallOffer
