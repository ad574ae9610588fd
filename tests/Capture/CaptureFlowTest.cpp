// The capture roads against a fake window server: what reaches the clipboard, the save
// folder, the toast, the sound and the history.
#include "Capture/CaptureEngine.h"
#include "CaptureFailureOf.h"
#include "Desk/EditorDesk.h"
#include "Editor/EditorCanvas.h"
#include "FakeWindowServer.h"
#include "History/HistoryStore.h"
#include "Output/ImageOutput.h"
#include "Selection/SelectionResult.h"
#include "Shell/AppController.h"
#include "Shell/CaptureSound.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The colour depends on the position, so a shifted, scaled or mirrored copy fails a pixel
// comparison. Pixel (60, 40) gets red 300 % 256 = 44 and green 280 % 256 = 24. The pattern repeats
// after 256 pixels in each direction, so a shift by exactly that much would go unnoticed.
QImage pattern(int width, int height)
{
    // QImage equality also compares the format, so the tests convert decoded PNGs to this one
    // before comparing them with the pattern.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((x * 5) % 256, (y * 7) % 256, 90));
    return image;
}

// Returns an empty string both when no toast is up and when its panel has no such label, so a test
// that expects a text fails in either case without touching a null pointer.
QString toastText(AppController &c)
{
    QWidget *panel = c.toast().panel();
    if (!panel)
        return {};
    auto *label = panel->findChild<QLabel *>(QStringLiteral("toastText"));
    return label ? label->text() : QString();
}

// A folder whose path leaves no room for a file name: every write into it fails, even as root.
QString folderTooDeepToWriteIn(const QString &base)
{
    // Each round adds a slash and up to 200 letters, since a single name on common Linux file
    // systems may hold at most 255 bytes. The result is 4070 or 4071 characters long: a base of 20
    // grows to 4040 in twenty rounds, then gains a slash and 30 letters. That stays under the
    // 4096-byte path limit, so the folder itself can be made, but the name of a capture no longer
    // fits.
    QString path = base;
    while (path.size() < 4070)
        path += QLatin1Char('/') + QString(std::min<qsizetype>(200, 4070 - path.size()), QLatin1Char('d'));
    EXPECT_TRUE(QDir().mkpath(path));
    return path;
}

// Runs the real controller against the fakes, with one 64 by 48 display of id 1 at scale 1.
// Captures finish through the event loop, so a test starts one, waits for settles() and then looks
// at the results. The platform and the sound player are set through static calls and outlast a
// test, so TearDown has to take them back.
class CaptureFlow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Display and root picture must agree in size, because the fake cuts each grab out of
        // root. A test that changes one has to change the other.
        server->displayList = {fakeDisplay(1, QRect(0, 0, 64, 48), 1)};
        server->root = pattern(64, 48);
        CaptureEngine::usePlatform(server, access);
        CaptureSound::setPlayer([this] { ++sounds; });
        AppController::Options options;
        options.capture.screenshotDelay = std::chrono::milliseconds(0);
        // The lambda reads `answer` when an alert appears, so a test may set it after SetUp. With
        // no answer set, the alert is left as it is.
        options.onAlertShown = [this](QMessageBox &alert) {
            if (answer)
                answer(alert);
        };
        controller = std::make_unique<AppController>(std::move(options));
    }
    void TearDown() override
    {
        // Pending history writes get up to five seconds while the controller still exists. The
        // hooks are reset after the controller is gone, and the player has to go because its
        // lambda holds a pointer to this fixture.
        controller->history().waitForPendingWrites(QDeadlineTimer(5000));
        controller.reset();
        CaptureSound::setPlayer({});
        CaptureEngine::usePlatform(nullptr, nullptr);
    }
    // Spins the event loop until the session is idle and returns false after ten seconds. An idle
    // session passes at once, so call it after a start that has already made the session busy.
    bool settles()
    {
        return QTest::qWaitFor([&] { return controller->activeSession().isIdle(); }, 10000);
    }
    // Waits for pending writes before counting, which matters for an expected zero too: a write
    // still on its way would otherwise be missed.
    int historyCount()
    {
        controller->history().waitForPendingWrites(QDeadlineTimer(5000));
        return int(controller->history().entries().size());
    }
    void useFolder(const QString &path) { controller->preferences().setValue(OutputFolder::defaultsKey, path); }
    // Hidden files are listed as well, so a leftover with a dot name would upset a test that
    // expects exactly one file.
    QStringList filesIn(const QString &folder) const { return QDir(folder).entryList(QDir::Files | QDir::Hidden); }

    CaptureCoordinator &capture() { return controller->capture(); }

    // Members are destroyed in reverse order, so this one is set up before everything below it and
    // goes last.
    PrivateXdg xdg{PrivateXdg::thisProcess};
    QTemporaryDir shots;
    // The fixture keeps its own pointer to the fake, so a test can change displays and pixels
    // after SetUp and read the recorded grabs afterwards.
    std::shared_ptr<FakeWindowServer> server = std::make_shared<FakeWindowServer>();
    std::shared_ptr<FakeScreenAccess> access = std::make_shared<FakeScreenAccess>();
    std::unique_ptr<AppController> controller;
    // How the test answers each alert.
    std::function<void(QMessageBox &)> answer;
    int sounds = 0;
};

} // namespace

TEST_F(CaptureFlow, AWholeScreenCopyReachesTheClipboardThenSoundsToastsAndKeepsHistory)
{
    capture().start(CaptureAction::quickCopy, CaptureTarget::display(1));
    // The session is busy before start() returns, which is what turns a second start away. The
    // sound belongs to the delivery and has not played yet.
    EXPECT_EQ(controller->activeSession().kind, ActiveSession::busy);
    EXPECT_EQ(sounds, 0);
    ASSERT_TRUE(settles());
    const QMimeData *clip = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(clip && clip->hasFormat("image/png"));
    EXPECT_EQ(QImage::fromData(clip->data("image/png")).convertToFormat(QImage::Format_RGB32), server->root);
    EXPECT_EQ(sounds, 1);
    EXPECT_EQ(toastText(*controller), QStringLiteral("已复制到剪贴板"));
    EXPECT_EQ(historyCount(), 1);
}

TEST_F(CaptureFlow, AWholeScreenEditOpensADeskAndDeliversNothing)
{
    // The clipboard outlives a single test, so a PNG left by an earlier one would look like a
    // delivery here.
    QGuiApplication::clipboard()->clear();
    capture().start(CaptureAction::quickEdit, CaptureTarget::display(1));
    ASSERT_TRUE(settles());
    ASSERT_EQ(capture().desks().size(), 1);
    EditorDesk *desk = capture().desks().first();
    EXPECT_EQ(desk->canvas()->image().convertToFormat(QImage::Format_RGB32), server->root);
    const QMimeData *clip = QGuiApplication::clipboard()->mimeData();
    EXPECT_TRUE(!clip || !clip->hasFormat("image/png"));
    EXPECT_EQ(sounds, 0);
    EXPECT_EQ(historyCount(), 0);
    desk->close();
}

TEST_F(CaptureFlow, WithBeautifyOnTheCopyIsDressedAndTheCaptureSitsInsideIt)
{
    BeautifyStyle style;
    style.backgroundOn = true;
    controller->settings().setBeautify(style);
    capture().start(CaptureAction::quickCopy, CaptureTarget::display(1));
    ASSERT_TRUE(settles());
    const QMimeData *clip = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(clip && clip->hasFormat("image/png"));
    const QImage copied = QImage::fromData(clip->data("image/png")).convertToFormat(QImage::Format_RGB32);
    // Padding 48 on every side at scale 1; the capture's middle comes through untouched.
    ASSERT_EQ(copied.size(), QSize(64 + 96, 48 + 96));
    int differing = 0;
    // Compares x from 8 to 55 and y from 8 to 39, leaving out 8 pixels along each edge of the
    // capture. Its pixel (8, 8) is expected at (56, 56) in the dressed picture.
    for (int y = 8; y < 40; ++y)
        for (int x = 8; x < 56; ++x)
            differing += copied.pixel(48 + x, 48 + y) != server->root.pixel(x, y);
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(historyCount(), 1);
}

TEST_F(CaptureFlow, NoCaptureStartsWhileAModalOrAnotherCaptureIsUnderway)
{
    const struct {
        const char *what;
        std::function<void()> enter, leave;
    } cases[] = {
        {"a modal dialog", [&] { controller->enterModal(); }, [&] { controller->leaveModal(); }},
        {"another capture", [&] { controller->setActiveSession(ActiveSession::makeBusy(QUuid::createUuid())); },
         [&] { controller->setActiveSession(ActiveSession::makeIdle()); }},
    };
    for (const auto &c : cases) {
        c.enter();
        const QUuid before = controller->activeSession().busyID;
        capture().start(CaptureAction::quickCopy, CaptureTarget::display(1));
        // The id is compared rather than the kind, because during another capture the session is
        // busy either way; a new id would betray a start that took over.
        EXPECT_EQ(controller->activeSession().busyID, before) << c.what;
        c.leave();
    }
    // Once nothing is underway a start goes through, and it is the only capture made.
    capture().start(CaptureAction::quickCopy, CaptureTarget::display(1));
    ASSERT_TRUE(settles());
    // One sound and one history entry also show that the refused starts were dropped, not queued
    // for later.
    EXPECT_EQ(sounds, 1);
    EXPECT_EQ(historyCount(), 1);
}

// Quitting runs the event loop while it waits for writes: nothing may start meanwhile, and a second
// quit request must not run the sequence again.
TEST_F(CaptureFlow, OnceQuittingHasBegunNoCaptureStarts)
{
    controller->requestQuit();
    EXPECT_TRUE(controller->isTerminating());
    controller->requestQuit();
    capture().start(CaptureAction::quickCopy, CaptureTarget::display(1));
    EXPECT_TRUE(controller->activeSession().isIdle());
    // Gives anything already queued a turn of the event loop, so a capture that had slipped
    // through could show up in the checks below.
    QTest::qWait(0);
    EXPECT_EQ(sounds, 0);
    EXPECT_EQ(historyCount(), 0);
}

TEST_F(CaptureFlow, SavingWithoutAFolderAsksOnceAndACancelledChoiceDeliversNothing)
{
    capture().start(CaptureAction::quickSave, CaptureTarget::display(1));
    // The chooser opens from the event loop, so its panel must not be used before isChoosing()
    // turns true.
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller->folder().isChoosing(); }, 10000));
    // While the chooser is up nothing else starts.
    capture().start(CaptureAction::quickCopy, CaptureTarget::display(1));
    controller->folder().panel()->reject();
    ASSERT_TRUE(settles());
    EXPECT_EQ(sounds, 0);
    EXPECT_FALSE(controller->toast().panel());
    EXPECT_EQ(historyCount(), 0);
}

TEST_F(CaptureFlow, ASaveIsNamedForTheCaptureAndWebpTooWideFallsBackToPng)
{
    // WebP allows at most 16383 pixels per side, so this display is one pixel too wide. A height
    // of 4 keeps the picture small.
    server->displayList = {fakeDisplay(1, QRect(0, 0, 16384, 4), 1)};
    server->root = pattern(16384, 4);
    useFolder(shots.path());
    controller->settings().setImageFormat(ImageFormat::webp);
    capture().start(CaptureAction::quickSave, CaptureTarget::display(1));
    ASSERT_TRUE(settles());
    const QStringList files = filesIn(shots.path());
    ASSERT_EQ(files.size(), 1);
    // Anchored at both ends, so the name must end in the suffix of the format really written, not
    // the one asked for in the settings.
    static const QRegularExpression name(QStringLiteral(R"(^截图 \d{4}-\d\d-\d\d \d\d\.\d\d\.\d\d\.\d{3}\.png$)"));
    EXPECT_TRUE(name.match(files.first()).hasMatch()) << files.first().toStdString();
    EXPECT_EQ(toastText(*controller), QStringLiteral("超过 WebP 的尺寸上限，已存为 PNG"));
    EXPECT_EQ(controller->toast().openURL(), QDir(shots.path()).filePath(files.first()));
    EXPECT_EQ(capture().folderURL(), shots.path());
    EXPECT_EQ(sounds, 1);
    EXPECT_EQ(historyCount(), 1);
}

TEST_F(CaptureFlow, AFailedSaveKeepsTheCaptureOnTheClipboardAndOffersSaveAs)
{
    useFolder(folderTooDeepToWriteIn(shots.path()));
    QString told;
    // The timer is queued before the button is clicked, because the click leads to a modal file
    // dialog and the code that drives it has to run while that dialog is up.
    answer = [&](QMessageBox &alert) {
        told = alert.text() + QLatin1Char('\n') + alert.informativeText();
        // Choose Save As, then name the file in the dialog that follows.
        QTimer::singleShot(0, [&] {
            (void)QTest::qWaitFor([] { return qobject_cast<QFileDialog *>(QApplication::activeModalWidget()); }, 5000);
            // The result of the wait is dropped, so the dialog is looked up again. A failed
            // assertion here leaves just this lambda, not the test.
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            ASSERT_TRUE(dialog);
            // The dialog leaves the name field alone while the user is typing in it.
            if (QWidget *typing = QApplication::focusWidget())
                typing->clearFocus();
            // The name is given without a suffix; the check for kept.png below shows that one is
            // added on the way.
            dialog->selectFile(QDir(shots.path()).filePath("kept"));
            // QFileDialog::accept is protected, so it is called by name through the meta-object.
            QMetaObject::invokeMethod(dialog, "accept");
        });
        for (QAbstractButton *b : alert.buttons()) {
            if (b->text() == QStringLiteral("另存为…"))
                b->click();
        }
    };
    capture().start(CaptureAction::quickSave, CaptureTarget::display(1));
    ASSERT_TRUE(settles());
    EXPECT_TRUE(told.contains(QStringLiteral("截图没有保存")));
    EXPECT_TRUE(told.contains(QStringLiteral("剪贴板"))) << told.toStdString();
    const QMimeData *clip = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(clip && clip->hasFormat("image/png"));
    EXPECT_EQ(QImage::fromData(clip->data("image/png")).convertToFormat(QImage::Format_RGB32), server->root);
    EXPECT_TRUE(filesIn(shots.path()).contains(QStringLiteral("kept.png")))
        << filesIn(shots.path()).join(',').toStdString();
    EXPECT_EQ(sounds, 1); // for the file written through Save As, not for the failed save
    EXPECT_EQ(toastText(*controller), QStringLiteral("截图已保存"));
    EXPECT_EQ(controller->modalDepth(), 0);
}

TEST_F(CaptureFlow, ACaptureFailureIsShownAndNothingIsDelivered)
{
    // With no displays, the id asked for below cannot be found, which makes the capture fail.
    server->displayList.clear();
    QString told;
    int depth = 0;
    answer = [&](QMessageBox &alert) {
        told = alert.informativeText();
        // The depth has to be read while the alert is up; by the time the session settles it is
        // back to 0.
        depth = controller->modalDepth();
        alert.accept();
    };
    capture().start(CaptureAction::quickCopy, CaptureTarget::display(1));
    // The capture stays busy until the alert is answered.
    ASSERT_TRUE(settles());
    EXPECT_FALSE(told.isEmpty());
    EXPECT_EQ(depth, 1); // no capture starts while it is up
    EXPECT_EQ(controller->modalDepth(), 0);
    EXPECT_EQ(sounds, 0);
    EXPECT_EQ(historyCount(), 0);
}

TEST_F(CaptureFlow, AOneShotTaskNeverClearsAStateItDidNotSet)
{
    QFuture<void> task = capture().takeScreenshot(CaptureTarget::display(1), CaptureAction::quickCopy, std::nullopt);
    ASSERT_EQ(controller->activeSession().kind, ActiveSession::busy);
    // Another flow takes over before the task ends.
    controller->setActiveSession(ActiveSession::makeBusy(QUuid::createUuid()));
    const QUuid other = controller->activeSession().busyID;
    // Waits on the task itself, since settles() would time out: the other flow's id keeps the
    // session busy until the test clears it by hand.
    ASSERT_TRUE(QTest::qWaitFor([&] { return task.isFinished(); }, 10000));
    EXPECT_EQ(sounds, 1);
    EXPECT_EQ(controller->activeSession().busyID, other);
    controller->setActiveSession(ActiveSession::makeIdle());
}

// --- the picture of a finished selection ---

TEST_F(CaptureFlow, AFrozenScreenGivesTheSelectionWithoutANewCapture)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    const QRectF frame = screen->geometry();
    // Twice the screen's size in each direction, so the frozen picture has a scale of 2.
    const QImage frozen = pattern(int(frame.width() * 2), int(frame.height() * 2));
    auto picture = [&](const SelectionResult &r) {
        auto f = capture().shot(r);
        EXPECT_TRUE(QTest::qWaitFor([&] { return f.isFinished(); }, 5000));
        return f.result();
    };
    const auto whole = picture(SelectionResult(CaptureTarget::display(1), screen, frame, std::nullopt, frozen));
    // Equal cache keys mean that both images share the same pixel data, so a whole-screen
    // selection hands on the frozen picture without copying it.
    EXPECT_EQ(whole.image.cacheKey(), frozen.cacheKey());
    EXPECT_DOUBLE_EQ(whole.scale, 2);
    // The region is in desktop coordinates, while the target's rectangle counts from the screen's
    // corner. At scale 2, (10, 5, 20, 8) becomes the pixels (20, 10, 40, 16).
    const QRectF region(frame.x() + 10, frame.y() + 5, 20, 8);
    const auto part =
        picture(SelectionResult(CaptureTarget::display(1, QRectF(10, 5, 20, 8)), screen, region, std::nullopt, frozen));
    EXPECT_EQ(part.image, frozen.copy(20, 10, 40, 16));
    EXPECT_EQ(part.region, region);
    EXPECT_TRUE(server->grabs.isEmpty());

    // This rectangle ends at -40, left of and above the screen, so no pixel of the frozen picture
    // falls inside it.
    auto outside = capture().shot(
        SelectionResult(CaptureTarget::display(1, QRectF(-50, -50, 10, 10)), screen, region, std::nullopt, frozen));
    ASSERT_TRUE(QTest::qWaitFor([&] { return outside.isFinished(); }, 5000));
    // The future is already finished, so waitForFinished() returns at once or rethrows the stored
    // failure, which failureOf() turns into its kind.
    EXPECT_EQ(failureOf([&] { outside.waitForFinished(); }), CaptureFailure::emptyFrame);
}

TEST_F(CaptureFlow, AWindowThatIsGoneFallsBackToTheFrozenScreenOrFails)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    const QRectF frame = screen->geometry();
    // Half of the window lies beyond the screen's left edge.
    const QRectF region(frame.x() - 20, frame.y() + 10, 60, 30);
    const QImage frozen = pattern(int(frame.width()), int(frame.height()));
    // The fake's window list is empty, so window 99 cannot be found. Of the region's 60 columns,
    // 20 lie left of the screen, which leaves 40 to cut from the frozen picture, here at scale 1.
    auto withFrozen = capture().shot(SelectionResult(CaptureTarget::window(99), screen, region, std::nullopt, frozen));
    ASSERT_TRUE(QTest::qWaitFor([&] { return withFrozen.isFinished(); }, 5000));
    const SelectionShot cut = withFrozen.result();
    EXPECT_EQ(cut.region, QRectF(frame.x(), frame.y() + 10, 40, 30));
    EXPECT_EQ(cut.image, frozen.copy(0, 10, 40, 30));

    auto without = capture().shot(SelectionResult(CaptureTarget::window(99), screen, region, std::nullopt));
    ASSERT_TRUE(QTest::qWaitFor([&] { return without.isFinished(); }, 5000));
    EXPECT_EQ(failureOf([&] { without.waitForFinished(); }), CaptureFailure::windowGone);
}

// --- the rules behind the roads ---

TEST(DeliveryRules, HistoryRegionFollowsTheDressedSize)
{
    // The dressed 3080 by 2000 pixels below are 1540 by 1000 at scale 2. The screen's centre is
    // (820, 500), so the region starts at 820 - 770 = 50 and 500 - 500 = 0.
    const QRectF screen(100, 50, 1440, 900);
    EXPECT_EQ(Delivery::historyRegion(screen, {2880, 1800}, {2880, 1800}, 2), screen);
    // Dressed on a backdrop: as large as the dressed picture, centred on the screen.
    EXPECT_EQ(Delivery::historyRegion(screen, {2880, 1800}, {3080, 2000}, 2), QRectF(50, 0, 1540, 1000));
    EXPECT_EQ(Delivery::historyRegion(std::nullopt, {10, 10}, {20, 20}, 1), std::nullopt);
}

TEST(DeliveryRules, FrozenScaleAndTheOwnWindowWait)
{
    EXPECT_DOUBLE_EQ(Delivery::frozenScale(2880, 1440), 2);
    // A width of zero gives the same scale as a width of 1 instead of a division by zero.
    EXPECT_DOUBLE_EQ(Delivery::frozenScale(300, 0), 300);
    using namespace std::chrono_literals;
    const auto frame60 = std::chrono::nanoseconds(16'666'667), frame120 = std::chrono::nanoseconds(8'333'333);
    EXPECT_FALSE(Delivery::ownWindowSettled(16ms, 150ms, frame60)); // on time, too early
    EXPECT_TRUE(Delivery::ownWindowSettled(16ms, 160ms, frame60)); // on time after 0.16 s
    EXPECT_FALSE(Delivery::ownWindowSettled(40ms, 300ms, frame60)); // late frame
    EXPECT_TRUE(Delivery::ownWindowSettled(40ms, 500ms, frame60)); // the limit
    EXPECT_FALSE(Delivery::ownWindowSettled(17ms, 200ms, frame120)); // late at 120 Hz
    // 9 ms is slightly over one 120 Hz frame of 8.33 ms and still counts as on time, while 17 ms,
    // about two frames, does not.
    EXPECT_TRUE(Delivery::ownWindowSettled(9ms, 161ms, frame120));
}

// A screen added, removed or resized, or the machine going to sleep, ends a selection without a
// capture.
TEST_F(CaptureFlow, DesktopEventsEndTheSelectionWithoutDelivering)
{
    // Both events run on the same controller, so the second round also shows that a new selection
    // can begin after the first was ended.
    for (auto event : {&AppController::applicationDidChangeScreenParameters, &AppController::willSleep}) {
        // Without a target the capture begins with a selection, and the event must not be sent
        // before that selection is really underway.
        capture().start(CaptureAction::quickCopy);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return controller->activeSession().kind == ActiveSession::selecting; }, 5000));
        (controller.get()->*event)();
        ASSERT_TRUE(settles());
    }
    EXPECT_EQ(sounds, 0);
    EXPECT_EQ(historyCount(), 0);
}

TEST(TextRoad, CopiedLinesLeaveEmptyPiecesOut)
{
    // Only empty pieces are left out and nothing is trimmed: "a\n\nb" splits into three pieces and
    // counts 2, while the single space in " \n" still counts as a line.
    const std::pair<const char *, int> cases[] = {{"a", 1}, {"a\n\nb", 2}, {"\n", 0}, {"a\nb\nc\n", 3}, {" \n", 1}};
    for (const auto &[text, lines] : cases)
        EXPECT_EQ(CaptureCoordinator::copiedLineCount(QString::fromUtf8(text)), lines) << text;
}
