/*
 * Keeps the login switch in step with one desktop entry in the autostart folder; the file's
 * presence is the state, so there is no second record to disagree with it. Turning the switch on
 * checks that the executable is installed, builds the entry from its resolved path and writes it
 * atomically; turning it off removes the file. Writing and removing both end in refresh(), which
 * looks at the disk and emits changed() when the answer differs from the last one.
 */
#include "Settings/LoginItem.h"

#include "Files/FileToolkit.h"
#include "Localization/Localization.h"
#include "Localization/SystemErrorText.h"
#include "Logging/Logging.h"
#include "Settings/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// Set once the user has used the switch.
constexpr const char *configuredKey = "launchAtLoginConfigured";

bool isUnder(const QString &path, const QString &folder)
{
    // The added slash makes the match end at a folder boundary: /usr/bin/app is under /usr,
    // /usrlocal/app is not.
    return !folder.isEmpty() && path.startsWith(QDir::cleanPath(folder) + u'/');
}

} // namespace

LoginItem::Paths LoginItem::current()
{
    return {QCoreApplication::applicationFilePath(), FileToolkit::homeFolder(),
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart")};
}

LoginItem::LoginItem(Paths paths, QObject *parent) : QObject(parent), m_paths(std::move(paths)) { refresh(); }

bool LoginItem::isInstalledCopy(const QString &executable, const QString &home)
{
    const QString real = QFileInfo(executable).canonicalFilePath();
    // canonicalFilePath() is empty for a file that does not exist, so an executable deleted while
    // it runs does not count as installed.
    if (real.isEmpty())
        return false;
    return isUnder(real, QStringLiteral("/usr")) || isUnder(real, QStringLiteral("/opt"))
           || (!home.isEmpty() && isUnder(real, home + QStringLiteral("/.local")));
}

bool LoginItem::canLaunchAtLogin() const { return isInstalledCopy(m_paths.executable, m_paths.home); }

QString LoginItem::entryPath() const { return m_paths.autostartFolder + QStringLiteral("/mirvelta.desktop"); }

void LoginItem::refresh()
{
    const bool present = QFileInfo::exists(entryPath());
    if (present == m_launchesAtLogin)
        return;
    m_launchesAtLogin = present;
    // The constructor's own call can emit before anyone is connected; the first value has to be
    // read through launchesAtLogin().
    emit changed();
}

QString LoginItem::execArgument(const QString &argument)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    QString quoted;
    bool needsQuotes = argument.isEmpty();
    for (const QChar c : argument) {
        if (reserved.contains(c))
            needsQuotes = true;
        // These four keep a meaning inside double quotes. /opt/a$b becomes /opt/a\$b here, gets
        // its quotes because $ is reserved, and leaves as "/opt/a\\$b" once the last step has
        // doubled the backslash.
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    if (needsQuotes)
        quoted = u'"' + quoted + u'"';
    // Field codes start with %; a literal one is doubled. Then the value's own escapes: a backslash
    // in a desktop entry's string is written twice.
    quoted.replace(u'%', QStringLiteral("%%"));
    quoted.replace(u'\\', QStringLiteral("\\\\"));
    return quoted;
}

QByteArray LoginItem::desktopEntry(const QString &executable, EntryUse use)
{
    for (const QChar c : executable) {
        // A newline in the path would end the Exec line and start another key.
        if (c.category() == QChar::Other_Control)
            return {};
    }
    QString text = QStringLiteral("[Desktop Entry]\n"
                                  "Type=Application\n"
                                  "Name=Mirvelta\n"
                                  "Exec=%1\n"
                                  "Icon=mirvelta\n"
                                  "Terminal=false\n")
                       .arg(execArgument(executable));
    text += use == EntryUse::autostart ? QStringLiteral("NoDisplay=true\nX-GNOME-Autostart-enabled=true\n")
                                       : QStringLiteral("Categories=Utility;Graphics;\n");
    return text.toUtf8();
}

QString LoginItem::setLaunchesAtLogin(bool on)
{
    QString failure;
    if (on && !canLaunchAtLogin()) {
        refresh();
        return failure;
    }
    {
        // Recorded for both directions, before the outcome is known. The scope lets go of the
        // settings before the entry is touched.
        auto settings = Settings::open();
        settings->setValue(configuredKey, true);
    }
    if (on) {
        const QString executable = QFileInfo(m_paths.executable).canonicalFilePath();
        const QByteArray entry = desktopEntry(executable);
        // EINVAL stays when the path cannot go into an entry. mkpath() returns only true or false,
        // so a folder that cannot be made is reported as EACCES.
        FileToolkit::Status status = FileToolkit::Status::failure(EINVAL);
        if (!entry.isEmpty() && QDir().mkpath(m_paths.autostartFolder))
            status = FileToolkit::writeAtomically(entryPath(), entry);
        else if (!entry.isEmpty())
            status = FileToolkit::Status::failure(EACCES);
        if (!status) {
            qCWarning(lcShell) << "could not write the autostart entry" << entryPath() << status;
            failure = L("无法设置登录时启动：%@", systemErrorText(status.error()));
        }
    } else if (QFileInfo::exists(entryPath())) {
        if (const FileToolkit::Status status = FileToolkit::removeFile(entryPath()); !status) {
            qCWarning(lcShell) << "could not remove the autostart entry" << entryPath() << status;
            failure = L("无法设置登录时启动：%@", systemErrorText(status.error()));
        }
    }
    refresh();
    return failure;
}
