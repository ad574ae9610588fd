/*
 * Shows a file through the desktop's D-Bus file manager interface and falls back to opening its
 * folder, either at once when there is no session bus or later when the call fails. Both fallbacks
 * go through one replaceable opener.
 */
#include "FileManager.h"

#include "Logging/Logging.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFileInfo>

namespace {

// Returned by reference so that setFolderOpener() can replace the function held here.
std::function<void(const QUrl &)> &folderOpener()
{
    static std::function<void(const QUrl &)> opener = [](const QUrl &folder) { QDesktopServices::openUrl(folder); };
    return opener;
}

void openFolderOf(const QString &path) { folderOpener()(QUrl::fromLocalFile(QFileInfo(path).absolutePath())); }

} // namespace

namespace FileManager {

// The opener must be callable: an empty std::function would throw at the next fallback.
void setFolderOpener(std::function<void(const QUrl &)> opener) { folderOpener() = std::move(opener); }

void reveal(const QString &path)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        qCInfo(lcPlatform) << "No session bus: opening the folder instead of showing the file";
        openFolderOf(path);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // The interface takes URIs, not paths, so a space in the name is sent as %20.
    call << QStringList{QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded)}
         << QString();
    // Asynchronous: a file manager that is slow to start must not hold up the interface.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000));
    // reveal() has returned by then, hence the path is captured by value. No reply within 5000 ms
    // also counts as an error and opens the folder.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [watcher, path] {
        if (watcher->isError()) {
            qCInfo(lcPlatform) << "No file manager showed the file (" << watcher->error().message()
                               << "): opening its folder";
            openFolderOf(path);
        }
        watcher->deleteLater();
    });
}

} // namespace FileManager
