#pragma once

#include <functional>
#include <QString>
#include <QUrl>

// Shows files in the desktop's file manager.
namespace FileManager {

// Asks the file manager (org.freedesktop.FileManager1.ShowItems on the session bus) to show the
// file selected. When none answers, opens the folder that holds it instead; the file itself is
// never opened.
void reveal(const QString &path);

// How the fallback opens a folder: the desktop's handler for folders unless replaced (tests).
void setFolderOpener(std::function<void(const QUrl &folder)> opener);

} // namespace FileManager
