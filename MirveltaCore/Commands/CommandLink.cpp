#include "Commands/CommandLink.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <QStandardPaths>
#include <sys/random.h>
#include <unistd.h>
#include <vector>

namespace CommandLink {

namespace {
constexpr size_t tokenBytes = 32;
// The address holds 104 bytes with its terminating zero on every platform the tool runs on.
constexpr qsizetype maxSocketPathBytes = 102;

// $HOME, else the password database's entry of the real user.
QString homeDirectory()
{
    const char *home = std::getenv("HOME");
    if (home && *home)
        return QString::fromLocal8Bit(home);
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
    passwd entry{};
    passwd *found = nullptr;
    while (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE && buffer.size() < (1u << 20))
        buffer.resize(buffer.size() * 2);
    if (found && found->pw_dir)
        return QString::fromLocal8Bit(found->pw_dir);
    return {};
}

} // namespace

QString dataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QLatin1Char('/')
           + QLatin1String(dataFolderName);
}

QString socketDirectory()
{
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    // A relative runtime directory is invalid by the base-directory rules and is ignored.
    if (runtime && runtime[0] == '/') {
        QString dir = QString::fromLocal8Bit(runtime);
        if (!dir.endsWith(QLatin1Char('/')))
            dir += QLatin1Char('/');
        dir += QLatin1String(bundleID);
        if ((dir + QLatin1String("/cmd.sock")).toUtf8().size() <= maxSocketPathBytes)
            return dir;
    }
    return homeDirectory() + QLatin1String("/.mirvelta");
}

QString socketPath() { return socketDirectory() + QLatin1String("/cmd.sock"); }
QString tokenPath() { return socketDirectory() + QLatin1String("/cmd.token"); }
QString lockPath() { return socketDirectory() + QLatin1String("/cmd.lock"); }

namespace detail {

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
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    size_t done = 0;
    while (done < size) {
        ssize_t n = read(fd, buffer + done, size - done);
        if (n > 0)
            done += size_t(n);
        else if (n == 0 || errno != EINTR)
            break;
    }
    close(fd);
    return done == size;
}

std::optional<QString> tokenFrom(const std::vector<RandomSource> &sources)
{
    unsigned char bytes[tokenBytes];
    for (const RandomSource &source : sources) {
        if (!source(bytes, tokenBytes))
            continue;
        static const char digits[] = "0123456789abcdef";
        QString token(int(tokenBytes * 2), Qt::Uninitialized);
        for (size_t i = 0; i < tokenBytes; ++i) {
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
    if (x.size() != y.size() || x.isEmpty())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < x.size(); ++i)
        diff |= static_cast<unsigned char>(x[i] ^ y[i]);
    return diff == 0;
}

} // namespace CommandLink
