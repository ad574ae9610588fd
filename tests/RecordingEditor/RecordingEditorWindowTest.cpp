// The editor's window: what closing asks and what it leaves behind, its keys, its layout, and
// several editors side by side.
#include "RecordingEditor/RecordingEditorWindow.h"
#include "ClipFixture.h"
#include "FakePreviewPlayer.h"
#include "Files/FileToolkit.h"
#include "Files/TemporaryRecord.h"
#include "Localization/SystemErrorText.h"
#include "RecordingEditor/PlayerSurface.h"
#include "RecordingEditor/RecordingEditorModel.h"
#include "RecordingEditor/RecordingEditors.h"
#include "RecordingEditor/RecordingEditorView.h"
#include "RecordingEditor/SidePanel/PanelColumn.h"
#include "TestEnvironment.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <QDir>
#include <QLabel>
#include <QScopeGuard>
#include <QShortcut>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <sys/stat.h>

namespace {

// Editors over small real movies, with fake players, a save folder and scripted alert answers.
struct Desk {
    PrivateXdg xdg{PrivateXdg::thisProcess};
    QTemporaryDir raws;
    QTemporaryDir folder;
    QStringList asked;
    QStringList exportErrors;
    // Read when an alert comes up, not when the hooks are built, so a test can change it on a
    // finished Desk. The default, RejectRole, turns a close down.
    QMessageBox::ButtonRole answer = QMessageBox::RejectRole;
    QString chosenFile; // what the export panel answers
    // Last member, so destroyed first: its hooks capture this and write into asked and
    // exportErrors, and its raw movies and exports lie in the two temporary folders above.
    std::unique_ptr<RecordingEditors> editors;

    Desk()
    {
        // The hooks hold a pointer to this Desk, so it has to stay where it was built for as long
        // as the editors live.
        RecordingEditors::Hooks hooks;
        hooks.chooseFolder = [this] { return QtFuture::makeReadyFuture(std::optional<QString>(folder.path())); };
        hooks.showAlert = [this](QMessageBox *alert) {
            asked << alert->text();
            // The alert is never shown. It is deleted through the event loop because the caller
            // handed over the pointer and may still touch it before control returns there.
            alert->deleteLater();
            return QtFuture::makeReadyFuture(answer);
        };
        hooks.services.makePlayer = [](const QString &) { return std::make_unique<FakePreviewPlayer>(); };
        hooks.services.presentExportError = [this](const QString &text) { exportErrors << text; };
        hooks.services.chooseFile = [this](QWidget *, const QString &) {
            return QtFuture::makeReadyFuture(std::optional<QString>(chosenFile));
        };
        hooks.services.beep = [] {};
        editors = std::make_unique<RecordingEditors>(hooks);
    }

    // Writes a real movie of the given length and opens it. The file name comes from the number of
    // open windows, raw-0 and then raw-1, so names stay distinct only while no window closes
    // between two calls.
    RecordingEditorWindow *open(double seconds = 1)
    {
        RecordedClip clip;
        clip.path = raws.filePath(QStringLiteral("raw-%1.mov").arg(editors->windows().size()));
        ClipFixture::write(clip.path, {.width = 320, .height = 180, .fps = 30, .seconds = seconds, .soundTracks = 0});
        clip.pixelSize = QSizeF(320, 180);
        clip.duration = seconds;
        RecordingEditorWindow *window = editors->open(clip);
        // The look is changed as a copy and handed back whole; the model sees nothing until
        // setLook.
        RecordingLook look = window->model().look();
        look.resolution = ExportResolution::hd;
        window->model().setLook(look);
        return window;
    }
    // Hidden files are listed too, so a temporary with a leading dot counts as something left
    // behind.
    QStringList savedFiles() const
    {
        return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }
};

// Exports into the desk's folder; passing true instead goes through chooseFile. A failed ASSERT
// here only leaves this function, so callers wrap the call in ASSERT_NO_FATAL_FAILURE to stop as
// well.
void exportAndWait(RecordingEditorModel &model)
{
    model.exportMovie(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.wasExported() && !model.isExporting(); }, 60000));
}

} // namespace

// Each case gets a fresh desk, brings the model into its state, closes with the scripted answer,
// and then checks one of two outcomes: everything as it was, or the window and its raw movie gone.
TEST(RecordingEditorWindow, ClosingAsksWhenTheRecordingOrItsLatestEditsWouldBeLost)
{
    enum class Before { nothing, exported, editedAfterExport, editedWhileExporting, exporting };
    struct Case {
        const char *name;
        Before before;
        QMessageBox::ButtonRole answer;
        QString question; // empty: closes without asking
        bool closes;
    };
    const Case cases[] = {
        {"exported, unchanged", Before::exported, QMessageBox::RejectRole, {}, true},
        {"never exported, kept", Before::nothing, QMessageBox::RejectRole, "这段录屏还没有导出", false},
        {"never exported, discarded", Before::nothing, QMessageBox::DestructiveRole, "这段录屏还没有导出", true},
        {"edited after the export", Before::editedAfterExport, QMessageBox::RejectRole, "这段录屏的最新改动还没有导出",
         false},
        // The export renders what was there when it started.
        {"edited while exporting", Before::editedWhileExporting, QMessageBox::RejectRole,
         "这段录屏的最新改动还没有导出", false},
        {"exporting, kept", Before::exporting, QMessageBox::RejectRole, "正在导出，确定关闭吗？", false},
        {"exporting, discarded", Before::exporting, QMessageBox::DestructiveRole, "正在导出，确定关闭吗？", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Desk desk;
        // These cases must act while an export is under way, so they get three seconds of movie
        // instead of one to leave time for it.
        const bool slow = c.before == Before::exporting || c.before == Before::editedWhileExporting;
        // A QPointer turns null when the window is deleted, which the wait at the end relies on.
        // The model reference has no such guard and is used after close() only where the window
        // stayed.
        QPointer<RecordingEditorWindow> window = desk.open(slow ? 3 : 1);
        RecordingEditorModel &model = window->model();
        const QString raw = model.clip().path;
        if (c.before == Before::exported || c.before == Before::editedAfterExport)
            ASSERT_NO_FATAL_FAILURE(exportAndWait(model));
        if (c.before == Before::editedAfterExport)
            ASSERT_TRUE(model.addZoom(0.2));
        // Progress above zero shows that rendering has begun, so what follows really lands in the
        // middle of an export.
        if (slow) {
            model.exportMovie(false);
            ASSERT_TRUE(QTest::qWaitFor([&] { return model.exportProgress().value_or(0) > 0; }, 30000));
        }
        // The zoom misses the file being written, so after this wait the model counts as exported
        // and the close must still ask.
        if (c.before == Before::editedWhileExporting) {
            ASSERT_TRUE(model.addZoom(0.2));
            ASSERT_TRUE(QTest::qWaitFor([&] { return model.wasExported() && !model.isExporting(); }, 60000));
        }
        // A position other than the start, to show below that a refused close does not move the
        // playhead.
        model.seek(0.4, false);
        // Taken before closing because the model may be gone afterwards. It stays empty for an
        // export still running, so any file that one leaves would fail the comparison.
        const QStringList exportedBefore =
            model.wasExported() ? QStringList{QFileInfo(*model.exportedFile()).fileName()} : QStringList();
        // Held apart from the model so that the end of the export can still be awaited once the
        // window is deleted.
        QFuture<void> running = model.runningExport();
        desk.answer = c.answer;

        window->close();
        // The answer comes through a future, so the outcome is judged only after the event loop
        // has had two turns.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();

        // Comparing the whole list also catches a question asked twice.
        EXPECT_EQ(desk.asked, c.question.isEmpty() ? QStringList() : QStringList{c.question});
        if (!c.closes) {
            ASSERT_TRUE(window);
            EXPECT_TRUE(window->isVisible());
            EXPECT_EQ(desk.editors->windows().size(), 1);
            EXPECT_FALSE(model.isClosed());
            EXPECT_EQ(model.currentTime(), 0.4);
            EXPECT_TRUE(QFile::exists(raw));
            // Choosing to keep the window also keeps the running export going.
            EXPECT_EQ(model.isExporting(), c.before == Before::exporting);
            continue;
        }
        // The window leaves the list at once, while stopping the export and deleting the window
        // may take longer; hence the wait that follows.
        EXPECT_TRUE(desk.editors->windows().isEmpty());
        ASSERT_TRUE(QTest::qWaitFor([&] { return running.isFinished() && !window; }, 30000));
        EXPECT_FALSE(QFile::exists(raw));
        // A stopped export leaves nothing beside what was there, and says nothing.
        EXPECT_EQ(desk.savedFiles(), exportedBefore);
        EXPECT_TRUE(desk.exportErrors.isEmpty());
    }
}

// A file chosen in the export panel: a link is exported through to its file and stays a link; a
// FIFO or a folder is refused at once, with a message that names it, and left as it is.
TEST(RecordingEditorWindow, ExportToAChosenFileFollowsLinksAndRefusesAnythingButAFile)
{
    // The name also decides what the loop puts at the chosen path. The reasons come from
    // systemErrorText, so they hold in whatever language it answers.
    struct Case {
        const char *name;
        QString error; // empty: exported
    } cases[] = {{"link", {}},
                 {"pipe", systemErrorText(FileToolkit::notRegularFile)},
                 {"folder", systemErrorText(EISDIR)}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Desk desk;
        const QString chosen = QDir(desk.folder.path()).filePath("chosen.mp4");
        // The link's target lies outside the save folder, so the listing at the end can expect
        // that folder to hold no plain file even after a successful export.
        const QString real = QDir(desk.raws.path()).filePath("real.mp4");
        if (QLatin1String(c.name) == "link") {
            ASSERT_TRUE(QFile::link(real, chosen)); // points at nothing yet
        } else if (QLatin1String(c.name) == "pipe") {
            // Opening a FIFO for writing blocks until someone reads from it, and nobody does here,
            // so the export has to refuse it before opening.
            ASSERT_EQ(::mkfifo(QFile::encodeName(chosen).constData(), 0600), 0);
        } else {
            ASSERT_TRUE(QDir().mkdir(chosen));
        }
        desk.chosenFile = chosen;
        RecordingEditorModel &model = desk.open()->model();
        model.exportMovie(true);
        // Both flags are needed: while the destination is still being chosen, isExporting() alone
        // could be false before anything has happened.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isChoosingDestination() && !model.isExporting(); }, 60000));
        const QFileInfo after(chosen);
        if (!c.error.isEmpty()) {
            ASSERT_EQ(desk.exportErrors.size(), 1);
            EXPECT_TRUE(desk.exportErrors.first().contains(chosen)) << desk.exportErrors.first().toStdString();
            EXPECT_TRUE(desk.exportErrors.first().contains(c.error))
                << desk.exportErrors.first().toStdString();
            EXPECT_FALSE(model.wasExported());
            EXPECT_FALSE(after.isFile());
        } else {
            EXPECT_TRUE(desk.exportErrors.isEmpty()) << desk.exportErrors.join('\n').toStdString();
            // The model reports the path that was chosen, the link, while the bytes are looked for
            // in its target.
            EXPECT_EQ(model.exportedFile(), chosen);
            EXPECT_TRUE(after.isSymLink());
            EXPECT_GT(QFileInfo(real).size(), 0);
        }
        // Nothing else was made: no temporary, and no file in place of what the name held.
        EXPECT_EQ(QDir(desk.folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks), QStringList());
    }
}

TEST(RecordingEditorWindow, TwoEditorsCloseOneAtATimeAndAllAtQuit)
{
    Desk desk;
    RecordingEditorWindow *first = desk.open();
    RecordingEditorWindow *second = desk.open();
    const QString firstRaw = first->model().clip().path;
    const QString secondRaw = second->model().clip().path;
    EXPECT_EQ(desk.editors->unexportedCount(), 2);
    EXPECT_FALSE(desk.editors->isExporting());

    // From here on each question is answered with discarding, so the first editor closes although
    // it was never exported.
    desk.answer = QMessageBox::DestructiveRole;
    first->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return desk.editors->windows().size() == 1; }, 5000));
    EXPECT_FALSE(QFile::exists(firstRaw));
    EXPECT_TRUE(QFile::exists(secondRaw));
    EXPECT_FALSE(second->model().isClosed());
    EXPECT_EQ(desk.editors->unexportedCount(), 1);

    // A quit that cut the export off would leave its temporary to the next launch.
    QTemporaryDir state;
    TemporaryRecord record(state.path());
    TemporaryRecord::setShared(&record);
    // Declared after the record, so it runs before the record is destroyed and no dangling pointer
    // stays shared.
    const auto unset = qScopeGuard([] { TemporaryRecord::setShared(nullptr); });
    second->model().exportMovie(false);
    // Once there is progress, the export's temporary has been made and entered in the record.
    ASSERT_TRUE(QTest::qWaitFor([&] { return second->model().exportProgress().value_or(0) > 0; }, 30000));
    EXPECT_TRUE(desk.editors->isExporting());
    ASSERT_EQ(record.running().size(), 1);
    // The temporary is expected in the save folder itself, beside where the finished file goes.
    EXPECT_EQ(QFileInfo(record.running().first()).absolutePath(), QFileInfo(desk.folder.path()).absoluteFilePath());
    // Drops the question from the first close, so that the empty list below speaks for terminate()
    // alone: it ends a running export without asking.
    desk.asked.clear();
    EXPECT_TRUE(desk.editors->terminate(QDeadlineTimer(20000)));
    EXPECT_TRUE(desk.asked.isEmpty());
    EXPECT_TRUE(desk.editors->windows().isEmpty());
    EXPECT_FALSE(QFile::exists(secondRaw));
    EXPECT_TRUE(desk.savedFiles().isEmpty());
    EXPECT_TRUE(record.running().isEmpty());
}

TEST(RecordingEditorView, TransportKeysWorkWithoutModifiers)
{
    Desk desk;
    RecordingEditorWindow *window = desk.open(3);
    // Shortcuts fire only in the active window; without this wait the key presses could go
    // nowhere.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    RecordingEditorModel &model = window->model();
    RecordingEditorView &view = window->view();
    auto *player = dynamic_cast<FakePreviewPlayer *>(&model.player());
    ASSERT_TRUE(player);
    // Settles the seeks still waiting in the fake player since opening, so that the keys meet a
    // player at rest.
    while (!player->waiting.empty())
        player->finishSeek();
    QCoreApplication::processEvents();

    QTest::keyClick(window, Qt::Key_Space);
    EXPECT_TRUE(model.isPlaying());
    EXPECT_EQ(view.playButton()->toolTip(), "暂停（空格）");
    QTest::keyClick(window, Qt::Key_Space);
    EXPECT_FALSE(model.isPlaying());
    EXPECT_EQ(view.playButton()->toolTip(), "播放（空格）");

    // Delete with nothing selected does nothing.
    const qsizetype before = model.segments().size();
    QTest::keyClick(window, Qt::Key_Delete);
    EXPECT_EQ(model.segments().size(), before);

    model.seek(1.25, false);
    // Z adds a zoom at the playhead, selects it and moves the playhead to its start, which need
    // not be 1.25.
    QTest::keyClick(window, Qt::Key_Z);
    ASSERT_EQ(model.segments().size(), before + 1);
    EXPECT_FALSE(model.isPlaying());
    const std::optional<ZoomSegment> added = model.selected();
    ASSERT_TRUE(added);
    EXPECT_EQ(model.currentTime(), added->start);

    EXPECT_TRUE(view.deleteShortcut()->isEnabled());
    QTest::keyClick(window, Qt::Key_Delete);
    EXPECT_EQ(model.segments().size(), before);
    // Deleting also clears the selection, and the shortcut is enabled only while there is one.
    EXPECT_FALSE(view.deleteShortcut()->isEnabled());
}

TEST(RecordingEditorView, ClockCountsFromTheTrimStartAndTheBadgeShowsATrim)
{
    Desk desk;
    RecordingEditorWindow *window = desk.open(3);
    RecordingEditorModel &model = window->model();
    RecordingEditorView &view = window->view();
    EXPECT_EQ(view.clockLabel()->text(), "0:00 / 0:03");
    EXPECT_FALSE(view.trimmedBadge()->isVisible());
    model.setTrimStart(1);
    // With the trim at 1, position 2.5 is 1.5 seconds in and shows as 0:01, the fraction dropped;
    // the length is 3 - 1, or 0:02.
    model.seek(2.5, false);
    EXPECT_EQ(view.clockLabel()->text(), "0:01 / 0:02");
    EXPECT_TRUE(view.trimmedBadge()->isVisible());
}

TEST(RecordingEditorWindow, InspectorKeepsItsWidthAndThePlayerItsAspect)
{
    Desk desk;
    RecordingEditorWindow *window = desk.open();
    EXPECT_EQ(window->size(), QSize(1180, 760));
    // The last size is below the minimum in both directions and ends up as 900×600; the other two
    // are taken as asked.
    for (const QSize asked : {QSize(1600, 1000), QSize(1000, 700), QSize(400, 300)}) {
        window->resize(asked);
        QCoreApplication::processEvents();
        SCOPED_TRACE(QString("%1×%2").arg(asked.width()).arg(asked.height()).toStdString());
        EXPECT_EQ(window->size(), asked.expandedTo(QSize(900, 600)));
        EXPECT_EQ(window->view().inspector()->width(), 340);
        const QRectF frame = window->view().playerSurface()->frameRect();
        // The frame is fitted to the space left beside the inspector, so the ratio is compared
        // with some slack.
        EXPECT_NEAR(frame.width() / frame.height(), window->model().previewAspect(), 0.01);
    }
}
