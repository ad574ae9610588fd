/*
 * Tests the file copies that a history entry hands out when it is dragged. Each drag makes its own
 * folder inside the fixture's drag folder and offers a copy of the stored image there as a URL.
 * Cleaning is checked at two moments: a new drag removes copies that are too old, and opening a
 * store removes what earlier drags left. The fixture's clock, now, decides what is old, so tests
 * set folder times or move that clock before the step that cleans. Links and files that drags did
 * not make must survive.
 */
#include "HistoryTestSupport.h"

#include "History/HistoryDragCopies.h"

#include <fcntl.h>
#include <QFileInfo>
#include <QMimeData>
#include <QRegularExpression>
#include <QUrl>

using namespace historytest;

namespace {

class HistoryDrag : public HistoryFixture {
protected:
    // Waits for the pending writes, because a drag copies the image from disk and would otherwise
    // race with saving it.
    std::unique_ptr<HistoryStore> storeWithOne()
    {
        auto store = open();
        store->add(solidImage(20, 10), {}, 1, std::nullopt, std::nullopt);
        EXPECT_TRUE(store->waitForPendingWrites());
        return store;
    }
    // Returns the path of the dragged copy, or an empty string if the drag offers no URL. The drag
    // data is freed on return, but the copy stays on disk for the checks.
    QString drag(HistoryStore &store, const HistoryEntry &entry)
    {
        std::unique_ptr<QMimeData> data(store.dragProvider(entry));
        return data->urls().isEmpty() ? QString() : data->urls()[0].toLocalFile();
    }
    // Dates a per-drag folder by the test's clock.
    void touch(const QString &dir, TimePoint when)
    {
        const auto s = duration_cast<seconds>(when.time_since_epoch()).count();
        // The first time is the access time, the second the modification time; both are set to
        // whole seconds.
        const timespec times[2] = {{s, 0}, {s, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(dir).constData(), times, 0), 0);
    }
    QStringList dragFolders() const
    {
        // Hidden and system entries are listed too, so a stray leftover would show in the counts.
        return QDir(dragFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
};

} // namespace

TEST_F(HistoryDrag, EachDragGetsItsOwnPrivateCopyUnderASavedCaptureName)
{
    auto store = storeWithOne();
    const HistoryEntry entry = store->entries()[0];
    const QString first = drag(*store, entry), second = drag(*store, entry);
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(second.isEmpty());
    // The paths differ while the file names agree, so it is the folder that keeps two drags apart.
    EXPECT_NE(first, second);
    EXPECT_EQ(QFileInfo(first).fileName(), QFileInfo(second).fileName());
    const QString stamp = entry.dateTime().toLocalTime().toString("yyyy-MM-dd HH.mm.ss.zzz");
    EXPECT_EQ(QFileInfo(first).fileName(), "截图 " + stamp + ".png");
    EXPECT_EQ(readFile(first), readFile(store->imagePath(entry.id)));
    EXPECT_EQ(modeOf(dragFolder), 0700);
    EXPECT_EQ(modeOf(QFileInfo(first).path()), 0700);
    EXPECT_EQ(modeOf(first), 0600);
    EXPECT_EQ(dragFolders().size(), 2);
}

TEST_F(HistoryDrag, CopiesOlderThanTenMinutesGoAtTheNextDrag)
{
    auto store = storeWithOne();
    const HistoryEntry entry = store->entries()[0];
    const QString old = QFileInfo(drag(*store, entry)).path();
    const QString recent = QFileInfo(drag(*store, entry)).path();
    // Dated only after both drags, since a drag is what triggers the cleaning. Eleven and nine
    // minutes fall on either side of the limit of ten, and the third drag then has to tell them
    // apart.
    touch(old, now - minutes(11));
    touch(recent, now - minutes(9));
    const QString fresh = QFileInfo(drag(*store, entry)).path();
    EXPECT_FALSE(QFileInfo::exists(old));
    EXPECT_TRUE(QFileInfo::exists(recent));
    EXPECT_TRUE(QFileInfo::exists(fresh));
}

TEST_F(HistoryDrag, MissingImageGivesAnEmptyItem)
{
    auto store = storeWithOne();
    const HistoryEntry entry = store->entries()[0];
    // The entry stays in the store while its file is gone, so the failure shows only when the drag
    // tries to copy it.
    ASSERT_TRUE(QFile::remove(store->imagePath(entry.id)));
    std::unique_ptr<QMimeData> data(store->dragProvider(entry));
    EXPECT_FALSE(data->hasUrls());
    ASSERT_EQ(dragFolders().size(), 1);
    EXPECT_TRUE(QDir(dragFolder + "/" + dragFolders()[0]).isEmpty());
}

TEST_F(HistoryDrag, StartUpRemovesOnlyWhatDragsMade)
{
    // Folders made by drags are named by a canonical UUID. One holds only a copy, one also a
    // foreign file, and "Keep" does not have such a name.
    const QString ours = dragFolder + "/" + HistoryId::canonical(QUuid::createUuid());
    const QString mixed = dragFolder + "/" + HistoryId::canonical(QUuid::createUuid());
    const QString foreign = dragFolder + "/Keep";
    const QString elsewhere = root.filePath("elsewhere");
    for (const QString &dir : {ours, mixed, foreign, elsewhere})
        ASSERT_TRUE(QDir().mkpath(dir));
    writeFile(ours + "/截图 2024-01-01 10.00.00.000.png", "png");
    writeFile(mixed + "/截图 2024-01-01 10.00.00.000.png", "png");
    writeFile(mixed + "/notes.txt", "keep");
    writeFile(foreign + "/a.png", "keep");
    writeFile(elsewhere + "/b.png", "keep");
    const QString link = dragFolder + "/" + HistoryId::canonical(QUuid::createUuid());
    // The link's name looks like a drag's folder but leads outside. Cleaning must neither follow
    // it and delete b.png nor remove the link.
    ASSERT_TRUE(QFile::link(elsewhere, link));

    // The folders just made carry the real time, so the test's clock is moved a second past it;
    // otherwise they could seem to come from its future.
    now = system_clock::now() + seconds(1);
    auto store = open();
    store->flush();
    EXPECT_FALSE(QFileInfo::exists(ours));
    EXPECT_EQ(QDir(mixed).entryList(QDir::Files), QStringList{"notes.txt"});
    EXPECT_TRUE(QFileInfo::exists(foreign + "/a.png"));
    EXPECT_TRUE(QFileInfo::exists(elsewhere + "/b.png"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
}

TEST_F(HistoryDrag, FolderThatIsALinkIsNotUsed)
{
    const QString elsewhere = root.filePath("elsewhere");
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    // Only the parent is made, because creating the link fails if something already has the drag
    // folder's name.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(dragFolder).path()));
    ASSERT_TRUE(QFile::link(elsewhere, dragFolder));
    auto store = storeWithOne();
    EXPECT_TRUE(drag(*store, store->entries()[0]).isEmpty());
    EXPECT_TRUE(QDir(elsewhere).isEmpty());
}
