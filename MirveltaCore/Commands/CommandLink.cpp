/*
 * Works out where the two ends of the link meet and makes and compares the token they share. The
 * socket, token and lock paths are built on socketDirectory(), so they share one folder as long as
 * the environment is the same. Tokens come from the first random source that fills the buffer,
 * with the kernel call tried before the device file.
 */
#include "Commands/CommandLink.h"

#include "Files/FileToolkit.h"

#include <cerrno>
#include <fcntl.h>
#include <QStandardPaths>
#include <sys/random.h>
#include <unistd.h>
#include <vector>

namespace CommandLink {

namespace {
constexpr size_t tokenBytes = 32;
// sun_path holds 108 bytes here, but POSIX leaves its size open and some socket libraries allow
// less. Staying at 102 keeps the address valid for any client of the link; a runtime folder too
// long for that costs only the fallback to the home folder.
constexpr qsizetype maxSocketPathBytes = 102;
} // namespace

QString dataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QLatin1Char('/')
           + QLatin1String(dataFolderName);
}

QString socketDirectory(const QString &loginRoot)
{
    if (const auto runtime = FileToolkit::xdgRuntimeFolder(loginRoot)) {
        QString dir = *runtime + QLatin1Char('/') + QLatin1String(socketFolderName);
        // Measured in UTF-8 bytes, as the socket address is; a folder name with accents takes more
        // bytes than characters.
        if ((dir + QLatin1String("/cmd.sock")).toUtf8().size() <= maxSocketPathBytes)
            return dir;
    }
    return FileToolkit::homeFolder() + QLatin1String("/.mirvelta");
}

QString socketPath() { return socketDirectory() + QLatin1String("/cmd.sock"); }
QString tokenPath() { return socketDirectory() + QLatin1String("/cmd.token"); }
QString lockPath() { return socketDirectory() + QLatin1String("/cmd.lock"); }

namespace detail {

// getrandom may return fewer bytes than asked, so the loop continues from `done`. An interrupted
// call is repeated; any other error fails and may leave the buffer partly filled.
bool kernelRandom(unsigned char *buffer, size_t size)
{
    size_t done = 0;
    while (done < size) {
        ssize_t n = getrandom(buffer + done, size - done, 0);
        if (n > 0)
            done += size_t(n);
        else if (n == 0 || errno != EINTR)
            return false;
    }
    return true;
}

bool fileRandom(const char *path, unsigned char *buffer, size_t size)
{
    const FileToolkit::Descriptor fd(open(path, O_RDONLY | O_CLOEXEC));
    return fd.isOpen() && FileToolkit::readExactly(fd.get(), buffer, size).ok();
}

// The buffer is used only after a source reports success, and the next source fills it again from
// the start.
std::optional<QString> tokenFrom(const std::vector<RandomSource> &sources)
{
    unsigned char bytes[tokenBytes];
    for (const RandomSource &source : sources) {
        if (!source(bytes, tokenBytes))
            continue;
        static const char digits[] = "0123456789abcdef";
        QString token(int(tokenBytes * 2), Qt::Uninitialized);
        for (size_t i = 0; i < tokenBytes; ++i) {
            // The high half of the byte comes first: 0xA7 becomes `a7`.
            token[int(2 * i)] = QLatin1Char(digits[bytes[i] >> 4]);
            token[int(2 * i + 1)] = QLatin1Char(digits[bytes[i] & 15]);
        }
        return token;
    }
    return std::nullopt;
}

} // namespace detail

std::optional<QString> generateToken()
{
    return detail::tokenFrom({detail::kernelRandom, [](unsigned char *buffer, size_t size) {
                                  return detail::fileRandom("/dev/urandom", buffer, size);
                              }});
}

bool constantTimeEqual(const QString &a, const QString &b)
{
    const QByteArray x = a.toUtf8();
    const QByteArray y = b.toUtf8();
    // An empty token must not match another empty one, or a missing token on both sides would
    // count as equal.
    if (x.size() != y.size() || x.isEmpty())
        return false;
    // Collects differing bits without leaving the loop early, so the time does not show where the
    // first difference lies.
    unsigned char diff = 0;
    for (qsizetype i = 0; i < x.size(); ++i)
        diff |= static_cast<unsigned char>(x[i] ^ y[i]);
    return diff == 0;
}

} // namespace CommandLink
