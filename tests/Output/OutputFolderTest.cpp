/*
 * Runs OutputFolder against real directories in temporary places and checks which stored path it
 * hands out, which directories it accepts, and how a single file chooser answers several callers.
 * The settings, the data home and the test for writability are all replaced by the fixture, so a
 * test changes them and asks again on the same object. The chooser tests call choose(), act on
 * panel(), then keep the event loop turning until the futures finish, and read the results after
 * that.
 */
#include "Output/OutputFolder.h"
#include "../Capture/CaptureFailureOf.h"
#include "Geometry/CaptureTarget.h"
#include "Settings/Settings.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The members are built in the order they are declared, and that order matters: `data` must exist
// before `dataHome` reads its path, `config` before `settings`, and `settings` before `folder`.
class Folder : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A real directory deep inside the trash, so that when it is refused, its absence cannot
        // be the reason.
        QDir(data.path()).mkpath("Trash/files/old");
        // Compares whole strings, so the tests add canonical paths to `readOnly`. The list is read
        // at each call: a change counts from the next question on.
        folder.setWritableCheck([this](const QString &path) { return !readOnly.contains(path); });
    }

    QString makeDir(const QString &name)
    {
        QDir(root.path()).mkpath(name);
        return QDir(root.path()).filePath(name);
    }
    // Accepts the open chooser with `path`, as a person would.
    void pick(const QString &path)
    {
        ASSERT_TRUE(folder.panel());
        folder.panel()->selectFile(path);
        // accept() is a protected slot of QFileDialog, so it is called by name through the
        // meta-object.
        QMetaObject::invokeMethod(folder.panel(), "accept");
    }
    template <typename T> bool settle(QFuture<T> &f)
    {
        // Events go on being handled during the wait, which the dialog and the futures'
        // continuations may need. False after 5 seconds.
        return QTest::qWaitFor([&] { return f.isFinished(); }, 5000);
    }

    QTemporaryDir data, root, config;
    // The home trash is looked up under XDG_DATA_HOME.
    ScopedEnv dataHome{"XDG_DATA_HOME", data.path()};
    QSettings settings{config.filePath("s.json"), Settings::jsonFormat()};
    OutputFolder folder{settings};
    QStringList readOnly;
};

} // namespace

TEST_F(Folder, NothingStoredMeansNoFolder)
{
    EXPECT_EQ(folder.url(), std::nullopt);
    // A relative path would depend on the working directory, so it counts as no folder.
    settings.setValue(OutputFolder::defaultsKey, "relative/path");
    EXPECT_EQ(folder.url(), std::nullopt);
}

TEST_F(Folder, AStoredFolderIsReadOnlyWhileItIsUsable)
{
    const QString shots = makeDir("shots");
    settings.setValue(OutputFolder::defaultsKey, shots);
    EXPECT_EQ(folder.url(), shots);
    readOnly << QFileInfo(shots).canonicalFilePath();
    EXPECT_EQ(folder.url(), std::nullopt);
    // Writable again before it is removed, so that absence is the one reason left for the next
    // refusal.
    readOnly.clear();
    QDir(shots).removeRecursively();
    EXPECT_EQ(folder.url(), std::nullopt);
    // The stored value stays for the day the folder is back.
    EXPECT_EQ(settings.value(OutputFolder::defaultsKey).toString(), shots);
}

TEST_F(Folder, TrashesAreNeverUsable)
{
    EXPECT_FALSE(folder.isUsableDirectory(QDir(data.path()).filePath("Trash")));
    EXPECT_FALSE(folder.isUsableDirectory(QDir(data.path()).filePath("Trash/files/old")));
    // A name that merely begins with "Trash" is an ordinary folder.
    EXPECT_TRUE(folder.isUsableDirectory(makeDir("Trashy")));
    // Works on the strings alone: the home trash first, then the two forms a mounted volume can
    // have, with the user id 1000 in each.
    EXPECT_EQ(OutputFolder::trashFolders("/home/u/.local/share", "/media/usb", 1000),
              (QStringList{"/home/u/.local/share/Trash", "/media/usb/.Trash/1000", "/media/usb/.Trash-1000"}));
    EXPECT_TRUE(OutputFolder::isInside("/media/usb/.Trash-1000/files/x", "/media/usb/.Trash-1000"));
    // A bare prefix test would match here, since "1000" begins "10000"; the match has to end at a
    // path separator.
    EXPECT_FALSE(OutputFolder::isInside("/media/usb/.Trash-10000", "/media/usb/.Trash-1000"));
}

TEST_F(Folder, OneChooserServesEveryWaiter)
{
    const QString shots = makeDir("shots");
    auto first = folder.choose();
    auto second = folder.choose();
    EXPECT_TRUE(folder.isChoosing());
    const auto windows = QApplication::topLevelWidgets();
    // Counts the file dialogs among the application's top-level windows: a second one opened by
    // the second choose() would give 2.
    EXPECT_EQ(std::count_if(windows.begin(), windows.end(), [](QWidget *w) { return qobject_cast<QFileDialog *>(w); }),
              1);
    pick(shots);
    ASSERT_TRUE(settle(first));
    ASSERT_TRUE(settle(second));
    EXPECT_EQ(first.result(), QFileInfo(shots).absoluteFilePath());
    EXPECT_EQ(second.result(), QFileInfo(shots).absoluteFilePath());
    EXPECT_FALSE(folder.isChoosing());
    EXPECT_EQ(folder.url(), QFileInfo(shots).absoluteFilePath());
}

TEST_F(Folder, CancellingTheChooserAnswersEveryWaiterWithNone)
{
    auto first = folder.choose();
    auto second = folder.choose();
    // Both futures finish normally with an empty optional: turning the chooser down is an answer,
    // not an error.
    folder.panel()->reject();
    ASSERT_TRUE(settle(first));
    ASSERT_TRUE(settle(second));
    EXPECT_EQ(first.result(), std::nullopt);
    EXPECT_EQ(second.result(), std::nullopt);
    EXPECT_FALSE(settings.contains(OutputFolder::defaultsKey));
}

TEST_F(Folder, AnUnusablePickFailsEveryWaiterAndStoresNothing)
{
    const QString locked = makeDir("locked");
    readOnly << QFileInfo(locked).canonicalFilePath();
    auto first = folder.choose();
    auto second = folder.choose();
    pick(locked);
    ASSERT_TRUE(settle(first));
    ASSERT_TRUE(settle(second));
    // waitForFinished() throws the exception stored in the future, so each waiter is checked for a
    // failure of its own.
    for (auto *f : {&first, &second})
        EXPECT_EQ(failureOf([&] { f->waitForFinished(); }), CaptureFailure::folderUnavailable);
    EXPECT_FALSE(settings.contains(OutputFolder::defaultsKey));
}

TEST_F(Folder, TheChooserClosesWhenItsLastWaiterGivesUp)
{
    auto first = folder.choose();
    auto second = folder.choose();
    first.cancel();
    // Gives a chooser that closes too early the time to do so before the next line looks.
    QTest::qWait(20);
    EXPECT_TRUE(folder.isChoosing());
    second.cancel();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !folder.isChoosing(); }, 5000));
    // The dialog must also stop being modal, or it would go on blocking input to the other
    // windows.
    EXPECT_TRUE(QTest::qWaitFor([] { return !QApplication::activeModalWidget(); }, 5000));
    EXPECT_FALSE(settings.contains(OutputFolder::defaultsKey));
}

// Asked again only because the folder in use cannot take captures now: the chooser says why first.
TEST_F(Folder, TheChooserSaysWhyTheStoredFolderIsAskedForAgain)
{
    // One path for each reason to ask again: missing, not writable, a file instead of a directory,
    // and, in the list below, inside the trash.
    const QString gone = makeDir("gone"), locked = makeDir("locked"), file = QDir(root.path()).filePath("file");
    QDir(gone).removeRecursively();
    readOnly << QFileInfo(locked).canonicalFilePath();
    QFile(file).open(QIODevice::WriteOnly);
    for (const QString &stored : {gone, locked, file, QDir(data.path()).filePath("Trash/files/old")}) {
        SCOPED_TRACE(stored.toStdString());
        settings.setValue(OutputFolder::defaultsKey, stored);
        auto chosen = folder.choose();
        ASSERT_TRUE(folder.panel());
        const auto *why = folder.panel()->findChild<QLabel *>("folderProblem");
        ASSERT_TRUE(why);
        EXPECT_TRUE(why->text().contains(stored));
        EXPECT_EQ(why->text(), folder.storedFolderProblem());
        auto *grid = qobject_cast<QGridLayout *>(folder.panel()->layout());
        int row = -1, column, rows, columns;
        grid->getItemPosition(grid->indexOf(why), &row, &column, &rows, &columns);
        // Row 0 is the top of the dialog's own grid, so the reason stands above the file list.
        EXPECT_EQ(row, 0);
        // Ends this round: while a chooser is open, the next choose() would join it and the label
        // would still speak of the previous path.
        folder.panel()->reject();
        ASSERT_TRUE(settle(chosen));
    }
    // A first choice has nothing to explain.
    settings.remove(OutputFolder::defaultsKey);
    auto first = folder.choose();
    EXPECT_FALSE(folder.panel()->findChild<QLabel *>("folderProblem"));
    folder.panel()->reject();
    ASSERT_TRUE(settle(first));
}
