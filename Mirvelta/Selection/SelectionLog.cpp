/*
 * Writes the trace lines and describes the focus state that many of them carry. The write template
 * asks isEnabled first, then hands the built message to append, which opens and closes the file
 * for every line, so no descriptor is kept between calls. The on/off answer is the only state held
 * here.
 */
#include "Selection/SelectionLog.h"

#include "Desktop.h"
#include "Files/FileToolkit.h"
#include "Settings/Settings.h"

#include <cerrno>
#include <fcntl.h>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QWidget>
#include <sys/stat.h>
#include <unistd.h>

namespace SelectionLog {

bool isEnabled()
{
    static const bool enabled = [] {
        const auto settings = Settings::open();
        return Settings::looseBool(settings->value(QStringLiteral("debugSelection")));
    }();
    return enabled;
}

QString filePath() { return FileToolkit::stateFolder() + QStringLiteral("/selection.log"); }

void append(const QString &path, const QString &message)
{
    // The app's state folder is private; its parents are ordinary.
    const QString folder = QFileInfo(path).absolutePath();
    // mkpath would create the last folder with the ordinary default permissions, so it makes only
    // the parents and mkdir adds the last one as 0700. An existing folder keeps its mode. A
    // failure here is not checked; it shows up as a failed open below.
    if (!QFileInfo::exists(folder)) {
        QDir().mkpath(QFileInfo(folder).absolutePath());
        ::mkdir(QFile::encodeName(folder).constData(), 0700);
    }
    // The clock is in milliseconds, so 1700000000123 is written as "1700000000.123 ".
    const QByteArray line = QString::asprintf("%.3f ", double(QDateTime::currentMSecsSinceEpoch()) / 1000.0).toUtf8()
                            + message.toUtf8() + '\n';
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0)
        return;
    struct stat st;
    // Only a regular file of ours is written to (not a fifo or a device put in its place).
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        const char *data = line.constData();
        qsizetype left = line.size();
        // write may take only part of the line, so the loop moves on by what was accepted. An
        // interrupted call is repeated; any other error, or zero bytes, drops the rest.
        while (left > 0) {
            const ssize_t n = ::write(fd, data, size_t(left));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            data += n;
            left -= n;
        }
    }
    ::close(fd);
}

QString focus(const QWidget *surface)
{
    const auto yesNo = [](bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); };
    QString text = QStringLiteral("active=") + yesNo(QGuiApplication::applicationState() == Qt::ApplicationActive);
    const QWidget *key = QApplication::activeWindow();
    text += QStringLiteral(" key=");
    if (key)
        text += QString::fromLatin1(key->metaObject()->className()) + QLatin1Char('#') + QString::number(key->winId());
    else
        text += QStringLiteral("nil");
    const auto front = Desktop::system().focus().activeApplication();
    text += QStringLiteral(" frontmost=") + (front && !front->name.isEmpty() ? front->name : QStringLiteral("?"));
    // The handle is tested before winId is called, because winId would create a native window for
    // a widget that has none, and a trace must not change what it observes.
    if (surface && surface->window() && surface->window()->windowHandle()) {
        const QWidget *w = surface->window();
        text += QStringLiteral(" surfaceWindow#") + QString::number(w->winId()) + QStringLiteral(" isKey=")
                + yesNo(w->isActiveWindow());
    }
    return text;
}

} // namespace SelectionLog
