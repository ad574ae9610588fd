/*
 * Runs the file functions against real files, links, pipes and devices in a temporary folder and
 * checks three things: the error returned, what the names hold afterwards, and that no temporary
 * stays behind. The fixture gives each test its own folder, removed at the end, and small helpers
 * make files and read back bytes and modes. The descriptor tests at the end use pipes and a second
 * thread that sends signals to the blocked one. Some tests change settings of the whole process,
 * such as the file-size limit or a signal handler, and put them back before they end.
 */
#include "Files/FileToolkit.h"
#include "Files/PrivateDevice.h"

#include <atomic>
#include <cstring>
#include <functional>
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <pthread.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using namespace FileToolkit;

namespace {

// An unreadable or missing file gives a marker text, so it cannot be mistaken for an empty one.
QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

// A failed ASSERT here returns from this helper only; the calling test is marked as failed but
// goes on.
void put(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

// The mode of the name itself, as lstat does not follow a link; -1 when nothing is there, which
// equals no real mode.
int modeOf(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

class FileToolkitTest : public ::testing::Test {
protected:
    QString path(const QString &name) const { return dir.filePath(name); }
    // Hidden shows temporaries, whose names begin with a dot, and System shows FIFOs, sockets and
    // dangling links; without them a leftover would go unnoticed. Sorted by name, so lists can be
    // compared directly.
    QStringList names() const
    {
        return QDir(dir.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }
    QTemporaryDir dir;
};

// Counts interruptions so a test can tell that its signals reached the blocked call.
std::atomic<int> interruptions{0};
// A handler must be installed at all because the default action of SIGUSR1 ends the process. It
// does no more than raise an atomic counter, since little else is allowed inside a handler.
void countInterruption(int) { ++interruptions; }

// SIGUSR1 interrupts blocking calls of this process (no SA_RESTART) for the scope.
class InterruptingSignal {
public:
    InterruptingSignal()
    {
        // Zeroed flags mean no SA_RESTART, so a blocked read or write returns early, with EINTR if
        // it has moved nothing yet.
        struct sigaction action {};
        action.sa_handler = countInterruption;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGUSR1, &action, &m_old);
        // Starts each test at zero, so signals of an earlier one are not counted.
        interruptions = 0;
    }
    // The threads that send signals must be joined before this runs: once the old default is back,
    // a late SIGUSR1 would end the process.
    ~InterruptingSignal() { ::sigaction(SIGUSR1, &m_old, nullptr); }

private:
    struct sigaction m_old {};
};

// The bytes repeat every 251, which divides neither 1000 nor a power of two, so a piece lost,
// doubled or moved by such a length shows in a comparison. Byte 35 is 245, byte 36 is 252 % 251 =
// 1.
QByteArray pattern(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char(i * 7 % 251);
    return bytes;
}

// Lets the other thread reach its blocking call before the signal comes.
void interruptSoon(pthread_t thread)
{
    // pthread_kill aims at one thread. A signal sent to the process as a whole could be handled by
    // the helper thread and leave the blocked call alone.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ::pthread_kill(thread, SIGUSR1);
}

} // namespace

TEST_F(FileToolkitTest, WriteAtomicallyReplacesOrKeepsAndLeavesNoTemporary)
{
    // An error of 0 stands for success; `after` is what the target must hold in either case.
    struct Case {
        const char *name;
        bool exists;
        Existing existing;
        int error;
        QByteArray after;
    } cases[] = {
        {"new, replace", false, Existing::replace, 0, "new"},
        {"new, keep", false, Existing::keep, 0, "new"},
        {"taken, replace", true, Existing::replace, 0, "new"},
        {"taken, keep", true, Existing::keep, EEXIST, "old"},
    };
    for (const Case &c : cases) {
        // A new folder for each case, so that no file of the case before makes the name taken.
        QTemporaryDir folder;
        const QString target = folder.filePath("file.json");
        if (c.exists)
            put(target, "old");
        const Status written = writeAtomically(target, "new", c.existing);
        EXPECT_EQ(written.error(), c.error) << c.name;
        EXPECT_EQ(contents(target), c.after) << c.name;
        // The exact list, hidden files included, shows that the temporary is gone after success
        // and after EEXIST alike.
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"file.json"}) << c.name;
        if (!c.exists) {
            // With no mode given, a new file is readable and writable by its owner alone.
            EXPECT_EQ(modeOf(target), 0600) << c.name;
        }
    }
}

TEST_F(FileToolkitTest, ANameAtTheFileSystemsLimitStillGetsATemporary)
{
    const QString longest = QString(83, u'长') + ".png";
    // 83 characters of 3 bytes and 4 for the suffix make 253, just under the usual limit of 255.
    // Adding a dot in front and a tail such as .AbC123.part to the whole name would give 266, so
    // the temporary's name has to be shortened.
    ASSERT_EQ(QFile::encodeName(longest).size(), 253);
    ASSERT_TRUE(writeAtomically(path(longest), "bytes"));
    EXPECT_EQ(names(), QStringList{longest});
}

TEST_F(FileToolkitTest, WriteThroughAFolderDescriptorStaysInThatFolder)
{
    Descriptor folder(::open(QFile::encodeName(dir.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(folder.isOpen());
    // The name is looked up relative to the open folder, not to the current directory.
    ASSERT_TRUE(writeAtomically(folder.get(), "token", "secret"));
    EXPECT_EQ(contents(path("token")), "secret");
    EXPECT_EQ(names(), QStringList{"token"});
}

TEST_F(FileToolkitTest, AFailedWriteLeavesNoTemporaryAndTheOldFileWhole)
{
    put(path("index.json"), "old index");
    // The file-size limit makes the kernel stop the write part way, as a full disk would.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going over the limit raises SIGXFSZ, which ends the process by default; when it is ignored,
    // write fails with EFBIG instead.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered, so it can be raised again without privileges. The first 4096
    // of the 65536 bytes still fit, which leaves a partly written file to clean up.
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and checked after the limit is restored, because the limit holds for the
    // whole process and would also hit test output that goes to a file.
    const Status written = writeAtomically(path("index.json"), pattern(65536));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_EQ(written.error(), EFBIG);
    EXPECT_EQ(contents(path("index.json")), "old index");
    EXPECT_EQ(names(), QStringList{"index.json"});
}

TEST_F(FileToolkitTest, AFailedRenameRemovesTheTemporary)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir("taken"));
    // A file cannot be renamed over a folder, so this fails at the last step, when the temporary
    // is already written.
    const Status written = writeAtomically(path("taken"), "bytes");
    EXPECT_EQ(written.error(), EISDIR);
    EXPECT_EQ(names(), QStringList{"taken"});
    // The bytes must not have ended up inside the folder either.
    EXPECT_TRUE(QDir(path("taken")).isEmpty());
}

// Only names of our own making count as temporaries: what a clean-up may remove.
TEST(TemporaryNames, OursAndNothingLikeThem)
{
    const QString exportName = hiddenTemporaryName(QStringLiteral("mp4"));
    EXPECT_TRUE(exportName.startsWith(QStringLiteral(".mirvelta-")));
    // Two calls with the same suffix must differ, or two exports at once would share a file.
    EXPECT_NE(exportName, hiddenTemporaryName(QStringLiteral("mp4")));
    // The refused names are near misses: lower-case digits, no leading dot, a shortened
    // identifier, a plain word in its place, a path after the name, and five random characters
    // where six are needed. A looser match could delete a user's file.
    struct Case {
        QString name;
        bool ours;
    } cases[] = {
        {exportName, true},
        {QStringLiteral(".shot.png.AbC123.part"), true},
        {QStringLiteral(".mirvelta-6F9619FF-8B86-D011-B42D-00C04FC964FF.mp4"), true},
        {QStringLiteral(".mirvelta-6f9619ff-8b86-d011-b42d-00c04fc964ff.mp4"), false},
        {QStringLiteral("mirvelta-6F9619FF-8B86-D011-B42D-00C04FC964FF.mp4"), false},
        {QStringLiteral(".mirvelta-6F9619FF-8B86-D011-B42D.mp4"), false},
        {QStringLiteral(".mirvelta-holiday.mp4"), false},
        {QStringLiteral(".mirvelta-6F9619FF-8B86-D011-B42D-00C04FC964FF.mp4/x"), false},
        {QStringLiteral("录屏 2025-03-07 14.05.09.123.mp4"), false},
        {QStringLiteral(".shot.png.AbC12.part"), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(isTemporaryName(c.name), c.ours) << c.name.toStdString();
}

TEST_F(FileToolkitTest, PendingFileTriesAnotherNameWhenTheFirstIsTaken)
{
    put(path("a.png"), "theirs");
    {
        // The constructor already writes the bytes under a temporary name beside the target;
        // place() then gives them their final name.
        PendingFile file(path("a.png"), "ours", 0644);
        ASSERT_TRUE(file.written());
        EXPECT_TRUE(isTemporaryName(QFileInfo(file.temporaryName()).fileName()));
        // A refused place() keeps the temporary, so the same object can try the next name without
        // writing again.
        EXPECT_EQ(file.place(path("a.png"), Existing::keep).error(), EEXIST);
        EXPECT_TRUE(file.place(path("a 2.png"), Existing::keep));
    }
    EXPECT_EQ(contents(path("a.png")), "theirs");
    EXPECT_EQ(contents(path("a 2.png")), "ours");
    // umask can be read only by setting it, hence the second call that puts it back. With a mask
    // of 027, the 0644 asked for becomes 0640.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(modeOf(path("a 2.png")), int(0644 & ~mask));
    EXPECT_EQ(names(), (QStringList{"a 2.png", "a.png"}));
}

// What each kind of file under a name the user gives ends up as. `what` describes the name
// afterwards: "file:<bytes>", "link", "fifo", "socket", "folder", "device" or "none".
TEST_F(FileToolkitTest, AUserNamedFileIsWrittenThroughLinksAndOnlyOverRegularFiles)
{
    enum class Kind { none, file, fifo, socket, folder };
    // Makes `name` in the test's folder as the given kind. The ASSERTs return from the lambda
    // only.
    const auto make = [this](Kind kind, const QString &name) {
        const QByteArray at = QFile::encodeName(path(name));
        switch (kind) {
        case Kind::none: break;
        case Kind::file: put(path(name), "old"); break;
        case Kind::fifo: ASSERT_EQ(::mkfifo(at.constData(), 0600), 0); break;
        case Kind::folder: ASSERT_TRUE(QDir(dir.path()).mkdir(name)); break;
        case Kind::socket: {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            // The field for a socket's path is short. Strictly less leaves room for the closing
            // zero, which the cleared struct already holds.
            ASSERT_LT(size_t(at.size()), sizeof address.sun_path);
            std::memcpy(address.sun_path, at.constData(), size_t(at.size()));
            // Binding creates the name in the folder, and it stays there after the descriptor is
            // closed.
            ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
            ::close(fd);
            break;
        }
        }
    };
    const auto what = [](const QString &at) -> QString {
        struct stat st {};
        // lstat reports a link as a link, so a link that was replaced by a plain file is noticed.
        if (::lstat(QFile::encodeName(at).constData(), &st) != 0)
            return "none";
        // The content is read for regular files alone: opening a FIFO for reading would wait for a
        // writer that never comes.
        if (S_ISREG(st.st_mode))
            return "file:" + QString::fromUtf8(contents(at));
        if (S_ISLNK(st.st_mode))
            return "link";
        if (S_ISFIFO(st.st_mode))
            return "fifo";
        if (S_ISSOCK(st.st_mode))
            return "socket";
        if (S_ISDIR(st.st_mode))
            return "folder";
        return "device";
    };
    // With a link, both ends are checked: "named" must still be a link, and the new bytes must
    // have arrived in "real". A dangling link therefore creates the file it points to, as long as
    // that folder exists.
    struct Case {
        const char *name;
        Kind kind;           // made as "real"
        const char *link;    // when given, the name written is "named", a link with this content
        const char *written; // the name written when there is no link
        int error;
        const char *named;   // what "named" (or the name written) is afterwards
        const char *real;    // what "real" is afterwards
    } cases[] = {
        {"regular file", Kind::file, nullptr, "real", 0, "file:new", "file:new"},
        {"new file", Kind::none, nullptr, "real", 0, "file:new", "file:new"},
        {"link to a file", Kind::file, "real", nullptr, 0, "link", "file:new"},
        {"link through a link", Kind::file, "hop", nullptr, 0, "link", "file:new"},
        {"dangling link", Kind::none, "real", nullptr, 0, "link", "file:new"},
        {"dangling link to a missing folder", Kind::none, "gone/real", nullptr, ENOENT, "link", "none"},
        {"link loop", Kind::none, "named", nullptr, ELOOP, "link", "none"},
        {"FIFO", Kind::fifo, nullptr, "real", notRegularFile, "fifo", "fifo"},
        {"link to a FIFO", Kind::fifo, "real", nullptr, notRegularFile, "link", "fifo"},
        {"socket", Kind::socket, nullptr, "real", notRegularFile, "socket", "socket"},
        {"folder", Kind::folder, nullptr, "real", EISDIR, "folder", "folder"},
        {"link to a folder", Kind::folder, "real", nullptr, EISDIR, "link", "folder"},
        {"name ending in a slash", Kind::none, nullptr, "real/", EISDIR, "none", "none"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The folder is emptied by removing it and making it again under the same path.
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        make(c.kind, "real");
        if (c.link) {
            // "hop" points to "real" in every link case, but matters only where "named" points to
            // "hop": named, hop, real. A link "named" that holds "named" is the loop.
            ASSERT_EQ(::symlink("real", QFile::encodeName(path("hop")).constData()), 0);
            ASSERT_EQ(::symlink(c.link, QFile::encodeName(path("named")).constData()), 0);
        }
        const QString written = path(c.link ? "named" : c.written);
        EXPECT_EQ(writeUserFile(written, "new").error(), c.error);
        // For "real/" the lookup fails as well, which gives "none": nothing may be created under
        // the name without its slash either.
        EXPECT_EQ(what(c.link ? path("named") : written).toStdString(), c.named);
        EXPECT_EQ(what(path("real")).toStdString(), c.real);
        for (const QString &name : names())
            EXPECT_FALSE(isTemporaryName(name)) << name.toStdString();
    }

    // A device, and a pipe reached through the kernel's own links.
    QDir(dir.path()).removeRecursively();
    QDir().mkpath(dir.path());
    const QString device = privateDevice(dir.path());
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    // The /proc entry reads as a link to text like pipe:[1234], which names no file, yet opening
    // it reaches the pipe. Following link texts alone would end at a name that does not exist.
    for (const QString &named : {device, QStringLiteral("/proc/self/fd/%1").arg(ends[1])}) {
        EXPECT_EQ(writeUserFile(named, "new").error(), notRegularFile) << named.toStdString();
    }
    ::close(ends[0]);
    ::close(ends[1]);
    // Renaming a finished file over the name would have turned the device into a regular file.
    EXPECT_EQ(what(device), "device");
    EXPECT_EQ(Status::failure(notRegularFile).description(), "Not a regular file");
}

TEST_F(FileToolkitTest, AUserNamedFileKeepsThePermissionsOfTheFileItReplaces)
{
    put(path("shot.png"), "old");
    ASSERT_TRUE(QFile::setPermissions(path("shot.png"), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    // The 0666 passed here does not apply, because the existing file's 0640 is carried over to the
    // new one.
    ASSERT_TRUE(writeUserFile(path("shot.png"), "new", 0666));
    EXPECT_EQ(modeOf(path("shot.png")), 0640);
    EXPECT_EQ(contents(path("shot.png")), "new");
}

// What the name holds is looked at again when the file is moved there: a name that changed after
// it was resolved is never replaced by anything but a regular file.
TEST_F(FileToolkitTest, ReplacingAFileChecksTheNameWhenItIsPlaced)
{
    // Each swap removes the name first and then makes something else under it, as another program
    // could between the two steps.
    const auto fifo = [](const QString &at) {
        QFile::remove(at);
        ::mkfifo(QFile::encodeName(at).constData(), 0600);
    };
    const auto link = [](const QString &at) {
        QFile::remove(at);
        // A link to a device: the link itself must be refused, not followed.
        QFile::link("/dev/null", at);
    };
    const auto folder = [](const QString &at) {
        QFile::remove(at);
        QDir().mkdir(at);
    };
    struct Case {
        const char *name;
        // True when nothing had the name at the time it was resolved; a link that appears later is
        // refused all the same.
        bool wasFree;
        std::function<void(const QString &)> swap; // what happens to the name after it was resolved
        int error;
    } cases[] = {
        {"still a file", false, [](const QString &) {}, 0},
        {"now a FIFO", false, fifo, notRegularFile},
        {"now a link", false, link, notRegularFile},
        {"now a folder", false, folder, EISDIR},
        {"free, then a link", true, link, notRegularFile},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        if (!c.wasFree)
            put(path("out.png"), "old");
        UserTarget target;
        // The order matters: resolve, then swap, then place. Swapped any earlier, the change would
        // be seen by resolve() and the check inside place() would go untested.
        ASSERT_TRUE(target.resolve(path("out.png")));
        c.swap(path("out.png"));
        PendingFile file(target.folder(), target.name(), "new");
        EXPECT_EQ(file.place(target.name(), Existing::replaceFile).error(), c.error);
        QFileInfo after(path("out.png"));
        // A regular file is found there exactly when place() succeeded; otherwise the swapped-in
        // object is still in place.
        EXPECT_EQ(after.isFile() && !after.isSymLink(), c.error == 0);
    }
}

TEST_F(FileToolkitTest, RenameNoReplace)
{
    put(path("from"), "from");
    put(path("to"), "to");
    // A plain rename would replace "to" without a word; here both files must keep their bytes.
    EXPECT_EQ(renameNoReplace(path("from"), path("to")).error(), EEXIST);
    EXPECT_EQ(contents(path("from")), "from");
    EXPECT_EQ(contents(path("to")), "to");
    EXPECT_TRUE(renameNoReplace(path("from"), path("free")));
    EXPECT_EQ(names(), (QStringList{"free", "to"}));
}

// A taken name gets a tag, and a file on another file system (the shared-memory one here) is
// copied in without a temporary left behind.
TEST_F(FileToolkitTest, PlaceUnderFreeNameNeverReplacesAndCrossesFileSystems)
{
    // rename cannot move a file between file systems, so a source from here has to be copied and
    // then removed.
    QTemporaryDir elsewhere(QStringLiteral("/dev/shm/mirvelta-test-XXXXXX"));
    ASSERT_TRUE(elsewhere.isValid());
    put(path("Recording.mov"), "old");
    const struct {
        QString from;
        QString name;
        // The tag goes between the base name and the suffix, as eight upper-case hex digits, so
        // the file keeps its type.
        QString placedName; // a pattern
    } cases[] = {
        {path("a"), QStringLiteral("Free.mov"), QStringLiteral("^Free\\.mov$")},
        {path("b"), QStringLiteral("Recording.mov"), QStringLiteral("^Recording [0-9A-F]{8}\\.mov$")},
        {elsewhere.filePath(QStringLiteral("c")), QStringLiteral("Recording.mov"),
         QStringLiteral("^Recording [0-9A-F]{8}\\.mov$")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.from.toStdString());
        put(c.from, "new");
        QString placed;
        ASSERT_TRUE(placeUnderFreeName(c.from, dir.path(), c.name, placed));
        EXPECT_TRUE(QFileInfo(placed).fileName().contains(QRegularExpression(c.placedName))) << placed.toStdString();
        EXPECT_EQ(contents(placed), "new");
        // The source is gone after success, whether it was renamed or copied.
        EXPECT_FALSE(QFile::exists(c.from));
    }
    EXPECT_EQ(contents(path("Recording.mov")), "old");
    // Recording.mov, Free.mov and two tagged recordings.
    EXPECT_EQ(names().size(), 4) << names().join(u' ').toStdString(); // no temporary left
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());

    QString placed;
    put(path("d"), "d");
    // On failure the source must stay where it was, as it may be the only copy of the recording.
    EXPECT_EQ(placeUnderFreeName(path("d"), path("missing"), QStringLiteral("x.mov"), placed).error(), ENOENT);
    EXPECT_TRUE(QFile::exists(path("d")));
}

TEST_F(FileToolkitTest, PrivateFolderIsMadeOrTightenedAndNeverReachedThroughALink)
{
    // New folders and their new parents are 0700; an existing parent is left as it is.
    ASSERT_TRUE(QDir(dir.path()).mkdir("open"));
    // Set explicitly, because the mode mkdir gives depends on the umask.
    ASSERT_EQ(::chmod(QFile::encodeName(path("open")).constData(), 0755), 0);
    ASSERT_TRUE(makePrivateFolder(path("open/new/deeper")));
    EXPECT_EQ(modeOf(path("open")), 0755);
    EXPECT_EQ(modeOf(path("open/new")), 0700);
    EXPECT_EQ(modeOf(path("open/new/deeper")), 0700);
    // An existing folder of ours is tightened.
    ASSERT_EQ(::chmod(QFile::encodeName(path("open")).constData(), 0755), 0);
    Descriptor opened;
    ASSERT_TRUE(openPrivateFolder(path("open"), opened));
    EXPECT_TRUE(opened.isOpen());
    EXPECT_EQ(modeOf(path("open")), 0700);

    ASSERT_TRUE(QDir(dir.path()).mkdir("elsewhere"));
    ASSERT_EQ(::chmod(QFile::encodeName(path("elsewhere")).constData(), 0755), 0);
    ASSERT_TRUE(QFile::link(path("elsewhere"), path("link")));
    put(path("file"), "x");
    // Both are refused with EACCES, and the descriptor passed in stays closed.
    for (const char *refused : {"link", "file"}) {
        Descriptor folder;
        EXPECT_EQ(openPrivateFolder(path(refused), folder).error(), EACCES) << refused;
        EXPECT_FALSE(folder.isOpen()) << refused;
    }
    // Still 0755: tightening the mode must not have reached the folder behind the link.
    EXPECT_EQ(modeOf(path("elsewhere")), 0755);

    // Giving a folder to another user takes root, so the rest runs for root only.
    if (::geteuid() != 0)
        return;
    ASSERT_TRUE(QDir(dir.path()).mkdir("theirs"));
    ASSERT_EQ(::chown(QFile::encodeName(path("theirs")).constData(), 65534, 65534), 0);
    EXPECT_EQ(makePrivateFolder(path("theirs")).error(), EACCES);
}

TEST_F(FileToolkitTest, ReadWholeFileKnowsItsLimitAndReadsOnlyRegularFiles)
{
    put(path("ten"), "0123456789");
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    // Nobody writes to this FIFO, so a plain blocking open would hang the test instead of giving
    // EINVAL.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("fifo")).constData(), 0600), 0);
    // The limit is inclusive: ten bytes pass with a limit of 10 and give EFBIG with 9.
    struct Case {
        const char *name;
        qsizetype limit;
        int error;
    } cases[] = {
        {"ten", 10, 0}, {"ten", 9, EFBIG}, {"missing", 10, ENOENT}, {"folder", 10, EISDIR}, {"fifo", 10, EINVAL},
    };
    for (const Case &c : cases) {
        QByteArray bytes = "before";
        const Status read = readWholeFile(path(c.name), c.limit, bytes);
        EXPECT_EQ(read.error(), c.error) << c.name << " " << c.limit;
        // On any of these errors the caller's buffer keeps what it held before; no partial content
        // is handed out.
        EXPECT_EQ(bytes, c.error ? QByteArray("before") : QByteArray("0123456789")) << c.name;
    }
    // Files that report no size are read to their end.
    QByteArray status;
    // This file reports a size of 0, so trusting the size would give an empty result.
    ASSERT_TRUE(readWholeFile("/proc/self/status", 1 << 20, status));
    EXPECT_TRUE(status.startsWith("Name:"));
}

TEST_F(FileToolkitTest, LockIsExclusiveAndNeverTakenThroughALink)
{
    Descriptor folder(::open(QFile::encodeName(dir.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    Descriptor first, second;
    ASSERT_TRUE(lockExclusively(folder.get(), "cmd.lock", first));
    // The second attempt comes from the same process and is still refused. A classic fcntl record
    // lock would not do that, as it belongs to the process and not to the open file.
    EXPECT_EQ(lockExclusively(folder.get(), "cmd.lock", second).error(), EWOULDBLOCK);
    EXPECT_FALSE(second.isOpen());
    // Closing the descriptor releases the lock; the file stays, and the next caller locks it
    // again.
    first.reset();
    EXPECT_TRUE(lockExclusively(folder.get(), "cmd.lock", second));
    EXPECT_EQ(modeOf(path("cmd.lock")), 0600);

    ASSERT_TRUE(QFile::link(path("target"), path("linked.lock")));
    Descriptor linked;
    EXPECT_EQ(lockExclusively(folder.get(), "linked.lock", linked).error(), ELOOP);
    // The link was dangling, and following it while creating the lock file would have made its
    // target.
    EXPECT_FALSE(QFileInfo::exists(path("target")));
}

TEST(FileToolkitIO, WriteAllGoesOnAfterInterruptionsAndShortWrites)
{
    InterruptingSignal signal;
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // Far more than the pipe holds: the first signal cuts a write short, later ones find a write
    // that has not written anything yet (EINTR).
    const QByteArray sent = pattern(1 << 20);
    // Taken before the thread starts; inside the lambda pthread_self() would name the reader.
    const pthread_t writer = ::pthread_self();
    QByteArray received;
    std::thread reader([&] {
        // The signals are sent before anything is read, so the pipe is full and the writer is
        // blocked when they arrive.
        for (int i = 0; i < 3; ++i)
            interruptSoon(writer);
        char chunk[65536];
        for (ssize_t n; (n = ::read(fds[0], chunk, sizeof chunk)) > 0;)
            received.append(chunk, n);
    });
    const Status written = writeAll(fds[1], sent);
    ::close(fds[1]);
    // The write end has to be closed before this join: the reader's loop ends only when read
    // returns 0, which needs every write end closed.
    reader.join();
    ::close(fds[0]);
    EXPECT_TRUE(written) << written.description().toStdString();
    EXPECT_EQ(received, sent);
    EXPECT_GT(interruptions, 0);
}

TEST(FileToolkitIO, ReadExactlyGoesOnAfterInterruptionsAndShortReadsButNotPastTheEnd)
{
    InterruptingSignal signal;
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const QByteArray sent = pattern(10000);
    const pthread_t readerThread = ::pthread_self();
    std::thread writer([&] {
        // Each piece comes after a signal has found the reader waiting for it.
        for (qsizetype at = 0; at < sent.size(); at += 1000) {
            interruptSoon(readerThread);
            if (::write(fds[1], sent.constData() + at, 1000) != 1000)
                break;
        }
        ::close(fds[1]);
    });
    QByteArray got(sent.size(), '\0');
    const Status read = readExactly(fds[0], got.data(), size_t(got.size()));
    // Once joined, the thread has closed the write end, so the read further down meets the end of
    // the pipe and does not block.
    writer.join();
    EXPECT_TRUE(read) << read.description().toStdString();
    EXPECT_EQ(got, sent);
    EXPECT_GT(interruptions, 0);
    char more;
    // No byte is left, and that is reported as ENODATA rather than as success with nothing read.
    EXPECT_EQ(readExactly(fds[0], &more, 1).error(), ENODATA);
    ::close(fds[0]);
}

// An MCP client may start the tool with no XDG_RUNTIME_DIR; it must still find the session's folder.
TEST(FileToolkitRuntime, LoginRuntimeFolderOnlyWhenItIsPrivateAndOurs)
{
    QTemporaryDir root;
    // The folder is looked for under the given root by the number of the effective user.
    const QString mine = root.filePath(QString::number(::geteuid()));
    EXPECT_FALSE(FileToolkit::loginRuntimeFolder(root.path())) << "missing";

    ASSERT_TRUE(QDir().mkdir(mine));
    ASSERT_EQ(::chmod(QFile::encodeName(mine).constData(), 0755), 0);
    EXPECT_FALSE(FileToolkit::loginRuntimeFolder(root.path())) << "readable by others";
    ASSERT_EQ(::chmod(QFile::encodeName(mine).constData(), 0700), 0);
    // The same folder is accepted once its mode is 0700, so the mode alone caused the refusal
    // before.
    EXPECT_EQ(FileToolkit::loginRuntimeFolder(root.path()), mine);

    QTemporaryDir elsewhere;
    ASSERT_TRUE(QDir().rmdir(mine));
    // The target is private and ours, as QTemporaryDir makes its folders 0700, so what gets it
    // refused is the link.
    ASSERT_TRUE(QFile::link(elsewhere.path(), mine));
    EXPECT_FALSE(FileToolkit::loginRuntimeFolder(root.path())) << "a link";
}
