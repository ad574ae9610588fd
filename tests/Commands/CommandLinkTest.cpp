#include "Commands/CommandLink.h"
#include "TestEnvironment.h"

#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <thread>
#include <unistd.h>

namespace {

// A real runtime folder whose path is exactly `length` bytes long.
class RuntimeFolder {
public:
    explicit RuntimeFolder(qsizetype length)
    {
        // The rest of the length is filled by one folder name made of the letter r: a base of 24
        // characters and a length of 84 give 60 of them. QString counts UTF-16 units, so this
        // equals bytes only while the temporary path is ASCII.
        const QString base = m_root.path() + "/";
        EXPECT_LT(base.size(), length) << "the temporary folder's path is too long for this test";
        path = base + QString(length - base.size(), 'r');
        EXPECT_TRUE(QDir().mkdir(path)) << path.toStdString();
    }
    QString path;

private:
    // QTemporaryDir removes the folder when it is destroyed, so path names a real folder only as
    // long as this object lives.
    QTemporaryDir m_root;
};

} // namespace

TEST(CommandLink, SocketDirectoryInRuntimeDirectory)
{
    // A HOME that differs from the runtime folder makes a wrong fallback visible, as the result
    // would then be /home/u/.mirvelta.
    ScopedEnv home("HOME", "/home/u");
    const RuntimeFolder runtime(60);
    // Trailing slashes are dropped, so all three spellings must give the same paths.
    for (const QString &given : {runtime.path, runtime.path + "/", runtime.path + "//"}) {
        ScopedEnv env("XDG_RUNTIME_DIR", given.toUtf8().constData());
        EXPECT_EQ(CommandLink::socketDirectory(), runtime.path + "/mirvelta") << given.toStdString();
        EXPECT_EQ(CommandLink::socketPath(), runtime.path + "/mirvelta/cmd.sock");
        EXPECT_EQ(CommandLink::tokenPath(), runtime.path + "/mirvelta/cmd.token");
        EXPECT_EQ(CommandLink::lockPath(), runtime.path + "/mirvelta/cmd.lock");
    }
}

TEST(CommandLink, SocketDirectoryLengthRule)
{
    ScopedEnv home("HOME", "/home/u");
    // "/mirvelta/cmd.sock" adds 18 bytes: 84 bytes of runtime folder give a 102-byte path.
    const RuntimeFolder fits(84);
    {
        ScopedEnv env("XDG_RUNTIME_DIR", fits.path.toUtf8().constData());
        EXPECT_EQ(CommandLink::socketPath().toUtf8().size(), 102);
        EXPECT_EQ(CommandLink::socketDirectory(), fits.path + "/mirvelta");
    }
    // One byte more makes 85 + 18 = 103, and the whole directory moves under HOME; the path is not
    // shortened to fit.
    const RuntimeFolder tooLong(85);
    ScopedEnv env("XDG_RUNTIME_DIR", tooLong.path.toUtf8().constData());
    EXPECT_EQ(CommandLink::socketDirectory(), "/home/u/.mirvelta");
}

TEST(CommandLink, SocketDirectoryFallbacks)
{
    ScopedEnv home("HOME", "/home/u");
    QTemporaryDir root;
    // The login sessions' runtime folders, where this user has none yet.
    const QString logins = root.filePath("logins");
    ASSERT_TRUE(QDir().mkdir(logins));
    const QString plainFile = root.filePath("file");
    ASSERT_TRUE(QFile(plainFile).open(QIODevice::WriteOnly));
    const QByteArray missing = QFile::encodeName(root.filePath("gone")), file = QFile::encodeName(plainFile);
    // Unset, empty, relative, missing and not a folder: none of these is usable. Since logins has
    // no folder for this user yet either, each one ends at HOME.
    for (const char *runtime : {(const char *)nullptr, "", "relative/dir", missing.constData(), file.constData()}) {
        ScopedEnv env("XDG_RUNTIME_DIR", runtime);
        EXPECT_EQ(CommandLink::socketDirectory(logins), "/home/u/.mirvelta") << (runtime ? runtime : "(unset)");
    }
    // Without HOME the password database names the home directory; never a shared /tmp name.
    ScopedEnv env("XDG_RUNTIME_DIR", nullptr);
    {
        // The inner block limits the missing HOME to this one check.
        ScopedEnv noHome("HOME", nullptr);
        const passwd *pw = getpwuid(getuid());
        ASSERT_TRUE(pw);
        EXPECT_EQ(CommandLink::socketDirectory(logins), QString::fromLocal8Bit(pw->pw_dir) + "/.mirvelta");
    }
    // Once the login session has made this user's runtime folder, the socket goes there.
    const QString mine = logins + "/" + QString::number(::geteuid());
    ASSERT_TRUE(QDir().mkdir(mine));
    ASSERT_TRUE(QFile::setPermissions(mine, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    EXPECT_EQ(CommandLink::socketDirectory(logins), mine + "/mirvelta");
}

TEST(CommandLink, DataFolder)
{
    ScopedEnv env("XDG_DATA_HOME", "/data/home");
    EXPECT_EQ(CommandLink::dataFolder(), "/data/home/Mirvelta");
}

TEST(CommandLink, TokensAreFreshHex)
{
    const std::optional<QString> a = CommandLink::generateToken();
    const std::optional<QString> b = CommandLink::generateToken();
    ASSERT_TRUE(a && b);
    // 64 lower-case digits are 32 random bytes.
    const QRegularExpression hex("^[0-9a-f]{64}$");
    EXPECT_TRUE(hex.match(*a).hasMatch()) << a->toStdString();
    EXPECT_TRUE(hex.match(*b).hasMatch());
    EXPECT_NE(*a, *b);
}

TEST(CommandLink, TokenSourcesFallBackAndNeverWeaken)
{
    using CommandLink::detail::RandomSource;
    const RandomSource failing = [](unsigned char *, size_t) { return false; };
    // Fills the buffer with a pattern that can be recognised in the token: bytes 0 to 4 are 1, 9,
    // 17, 25 and 33, written 01 09 11 19 21, and byte 31 is 31 * 8 + 1 = 249, written f9.
    const RandomSource counting = [](unsigned char *buffer, size_t size) {
        for (size_t i = 0; i < size; ++i)
            buffer[i] = static_cast<unsigned char>(i * 8 + 1);
        return true;
    };
    // When every source fails there is no token at all, rather than one made from an unfilled
    // buffer.
    EXPECT_EQ(CommandLink::detail::tokenFrom({failing, failing}), std::nullopt);
    const std::optional<QString> token = CommandLink::detail::tokenFrom({failing, counting});
    ASSERT_TRUE(token);
    EXPECT_TRUE(token->startsWith("0109111921"));
    EXPECT_TRUE(token->endsWith("f9"));
}

TEST(CommandLink, RandomFileReadsAcrossShortReadsAndRefusesShortFiles)
{
    unsigned char buffer[32];
    EXPECT_FALSE(CommandLink::detail::fileRandom("/nonexistent/urandom", buffer, sizeof buffer));

    // The pipe delivers 16 + 16 + 10 bytes. The first call needs 32 and may have to read more than
    // once; the second finds only 10.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const std::string path = "/proc/self/fd/" + std::to_string(fds[0]);
    std::thread writer([&] {
        unsigned char half[16] = {};
        EXPECT_EQ(write(fds[1], half, 16), 16);
        EXPECT_EQ(write(fds[1], half, 16), 16);
        EXPECT_EQ(write(fds[1], half, 10), 10);
        close(fds[1]);
    });
    EXPECT_TRUE(CommandLink::detail::fileRandom(path.c_str(), buffer, sizeof buffer));
    // After the join the last bytes are written and the write end is closed, so the second call
    // meets the end of the stream and cannot wait for more.
    writer.join();
    // Only 10 bytes are left, then the end of the stream: no token from a short source.
    EXPECT_FALSE(CommandLink::detail::fileRandom(path.c_str(), buffer, sizeof buffer));
    // This read end stays open across both calls. Were it closed earlier, the pipe could lose its
    // last reader between them, and with it the remaining bytes.
    close(fds[0]);
}

TEST(CommandLink, ConstantTimeEqual)
{
    const QString token(64, 'a');
    // Two empty strings do not count as equal, so a missing token on both sides cannot pass as a
    // match.
    EXPECT_FALSE(CommandLink::constantTimeEqual("", ""));
    EXPECT_FALSE(CommandLink::constantTimeEqual("abc", "abcd"));
    EXPECT_FALSE(CommandLink::constantTimeEqual("abc", "abd"));
    EXPECT_TRUE(CommandLink::constantTimeEqual(token, QString(64, 'a')));
    // Only the last of 64 characters differs, so a comparison that stopped early would miss it.
    EXPECT_FALSE(CommandLink::constantTimeEqual(token, QString(63, 'a') + "b"));
}
