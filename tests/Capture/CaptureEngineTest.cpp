// The capture engine's rules, against a fake window server (no X server needed).
#include "Capture/CaptureEngine.h"
#include "Awaited.h"
#include "CaptureFailureOf.h"
#include "Common/WorkPools.h"
#include "FakeWindowServer.h"

#include <gtest/gtest.h>
#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <QWindow>
#include <thread>

namespace {

QImage filled(QSize size, QRgb colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Distinct pixels, so that a crop shows where it was taken.
QImage numbered(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    // Red is x, green is y and blue their sum, each modulo 256. Pixel (300, 10) is therefore (44,
    // 10, 54). Colours repeat after 256 pixels in either direction.
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(x & 0xFF, y & 0xFF, (x + y) & 0xFF));
    return image;
}

// A 24 x 24 window image with the first `count` pixels opaque.
QImage probeImage(int count)
{
    QImage image(24, 24, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Filled row by row: pixel 23 ends the first row and pixel 24 starts the second.
    for (int i = 0; i < count; ++i)
        image.setPixel(i % 24, i / 24, 0xFFFFFFFF);
    return image;
}

// Puts a fake server and a fake access behind the engine's static functions. A test sets up the
// server's windows and pictures, calls the engine, and then reads what the server recorded.
class CaptureEngineRules : public ::testing::Test {
protected:
    void SetUp() override
    {
        server = std::make_shared<FakeWindowServer>();
        access = std::make_shared<FakeScreenAccess>();
        CaptureEngine::usePlatform(server, access);
        // The registry is static and outlives a test, so what an earlier one registered has to go.
        CaptureEngine::setCapturableOwnWindows({});
        // 1000 x 500 points at 2 pixels per point.
        server->displayList = {fakeDisplay(7, QRect(0, 0, 2000, 1000), 2)};
        // The two pictures tell whether our windows were taken away for a capture: `root` is the
        // screen as it stands, `beneath` is plain blue and appears once they are hidden.
        server->root = numbered(QSize(2000, 1000));
        server->beneath = filled(QSize(2000, 1000), qRgb(0, 0, 255));
    }
    void TearDown() override
    {
        // The engine lets go of the fakes first; the test's own pointer keeps the server alive for
        // the two checks. They apply to each test of this fixture: our windows change on the GUI
        // thread alone, and that thread does not wait for the screen.
        CaptureEngine::usePlatform(nullptr, nullptr);
        EXPECT_EQ(server->offGuiChanges, 0) << "our windows changed off the GUI thread";
        EXPECT_EQ(server->guiWaits, 0) << "the GUI thread waited for the screen";
    }

    // Keeps the engine's order, so a test can compare the order as well as the membership.
    QList<uint32_t> candidateIDs()
    {
        QList<uint32_t> ids;
        for (const WindowCandidate &c : CaptureEngine::windowCandidates())
            ids.append(c.id);
        return ids;
    }

    std::shared_ptr<FakeWindowServer> server;
    std::shared_ptr<FakeScreenAccess> access;
};

// --- the own-window registry ---

TEST_F(CaptureEngineRules, ConcurrentChangesToTheRegistryAreNeverLost)
{
    std::vector<std::thread> threads;
    // Each thread inserts numbers of its own range, such as 30000 to 31999 for thread 3, so no two
    // insert the same one. If two changes started from the same old set, one would be lost and the
    // total would be under 16,000.
    for (uint32_t t = 0; t < 8; ++t) {
        threads.emplace_back([t] {
            for (uint32_t i = 0; i < 2000; ++i)
                CaptureEngine::modifyCapturableOwnWindows([&](QSet<uint32_t> &s) { s.insert(t * 10000 + i); });
        });
    }
    for (std::thread &t : threads)
        t.join();
    EXPECT_EQ(CaptureEngine::capturableOwnWindows().size(), 8 * 2000);
    // Setting replaces the whole set, unlike the modifying call above.
    CaptureEngine::setCapturableOwnWindows({5});
    EXPECT_EQ(CaptureEngine::capturableOwnWindows(), QSet<uint32_t>{5});
}

// --- window candidates ---

TEST_F(CaptureEngineRules, CandidateRules)
{
    // `change` alters one thing in a window of 300 x 200 points that would otherwise be listed, so
    // a case fails for that one reason.
    struct Case {
        const char *name;
        std::function<void(WindowInfo &)> change;
        bool listed;
    };
    // Sizes are given in points and stored in pixels at 2 per point, so half a point is still a
    // whole pixel: 44.5 points are 89 pixels.
    const auto sized = [](double w, double h) {
        return [=](WindowInfo &x) { x.pixels.setSize(QSize(int(w * 2), int(h * 2))); };
    };
    const auto dockSized = [](double w, double h) {
        return [=](WindowInfo &x) {
            x.layer = WindowLayer::dock;
            x.pixels.setSize(QSize(int(w * 2), int(h * 2)));
        };
    };
    // Limits are tried on both sides. A normal or floating window needs 45 x 30 points; one on the
    // dock layer needs 120 x 80 and may cover at most 80% of the display: 800 x 500 of 1000 x 500
    // is just that, 800.5 is over. The same cover is no bar on the normal layer.
    const Case cases[] = {
        {"45 x 30 points", sized(45, 30), true},
        {"44.5 points wide", sized(44.5, 30), false},
        {"29.5 points high", sized(45, 29.5), false},
        {"floating 45 x 30",
         [](WindowInfo &x) {
             x.layer = WindowLayer::floating;
             x.pixels.setSize(QSize(90, 60));
         },
         true},
        {"below the normal layer", [](WindowInfo &x) { x.layer = -1; }, false},
        {"dock layer 120 x 80", dockSized(120, 80), true},
        {"dock layer 119 x 200", dockSized(119, 200), false},
        {"dock layer 120 x 79.5", dockSized(120, 79.5), false},
        {"dock layer covering 80%", dockSized(800, 500), true},
        {"dock layer covering more", dockSized(800.5, 500), false},
        {"normal layer covering all", sized(1000, 500), true},
        {"dock layer without identifier",
         [](WindowInfo &x) {
             x.layer = WindowLayer::dock;
             // An absent identifier and, in the next case, a present but empty one are different
             // values of the optional; both keep a dock-layer window off the list.
             x.windowClass.reset();
         },
         false},
        {"dock layer with an empty identifier",
         [](WindowInfo &x) {
             x.layer = WindowLayer::dock;
             x.windowClass = QString();
         },
         false},
        {"normal layer without identifier", [](WindowInfo &x) { x.windowClass.reset(); }, true},
        {"desktop panel",
         [](WindowInfo &x) {
             x.layer = WindowLayer::dock;
             x.windowClass = QStringLiteral("Plasmashell");
         },
         false},
        {"dock window",
         [](WindowInfo &x) {
             x.layer = WindowLayer::dock;
             x.type = WindowInfo::dock;
         },
         false},
        {"screen-saver layer", [](WindowInfo &x) { x.layer = WindowLayer::screenSaver; }, false},
        {"no owner",
         [](WindowInfo &x) {
             // Without the class alone a normal window is still listed, as a case above shows;
             // here the process is unknown as well.
             x.pid.reset();
             x.windowClass.reset();
         },
         false},
        {"off screen", [](WindowInfo &x) { x.onScreen = false; }, false},
        {"alpha 0", [](WindowInfo &x) { x.alpha = 0; }, false},
        {"alpha 0.5", [](WindowInfo &x) { x.alpha = 0.5; }, true},
    };
    for (const Case &c : cases) {
        WindowInfo w = fakeWindow(1, QRect(0, 0, 600, 400));
        c.change(w);
        server->windowList = {w};
        EXPECT_EQ(candidateIDs().contains(1), c.listed) << c.name;
    }
}

// A translucent floating window may show nothing at all, so its own pixels are looked at: 12
// opaque ones are enough, 11 are not. When the look fails, or there is no compositor to ask, the
// window stays on the list.
TEST_F(CaptureEngineRules, FloatingWindowsAreProbedForContent)
{
    struct Case {
        const char *name;
        int layer;
        bool translucent;
        // Zero and none differ: zero is an image with nothing in it, none leaves the server
        // without an image to give.
        std::optional<int> opaquePixels; // none: the probe fails
        bool listed;
    };
    const Case cases[] = {
        {"11 opaque pixels", WindowLayer::floating, true, 11, false},
        {"12 opaque pixels", WindowLayer::floating, true, 12, true},
        {"probe fails", WindowLayer::floating, true, std::nullopt, true},
        {"no compositor", WindowLayer::floating, true, 0, true},
        {"opaque visual", WindowLayer::floating, false, 0, true},
        {"normal layer is not probed", WindowLayer::normal, true, 0, true},
    };
    for (const Case &c : cases) {
        WindowInfo w = fakeWindow(1, QRect(0, 0, 600, 400), c.layer);
        w.translucent = c.translucent;
        server->windowList = {w};
        // The compositor is switched off by the name of the case, so renaming that case changes
        // what it tests.
        server->compositor = std::string(c.name) != "no compositor";
        // The server is shared by the cases, so an image from the one before would make "probe
        // fails" succeed.
        server->ownPixels.clear();
        if (c.opaquePixels)
            server->ownPixels.insert(1, probeImage(*c.opaquePixels));
        EXPECT_EQ(candidateIDs().contains(1), c.listed) << c.name;
    }
}

TEST_F(CaptureEngineRules, CandidatesKeepTheOrderAndCarryPointsAndTitles)
{
    WindowInfo front = fakeWindow(1, QRect(100, 50, 600, 400));
    // A title of nothing but white space counts as none, and the application's name takes its
    // place below.
    front.title = QStringLiteral(" \n ");
    front.app = QStringLiteral("Editor");
    front.alpha = 0.5;
    server->windowList = {front, fakeWindow(2, QRect(0, 0, 600, 400))};
    const QList<WindowCandidate> list = CaptureEngine::windowCandidates();
    ASSERT_EQ(list.size(), 2);
    // Pixels became points at 2 per point: (100, 50, 600, 400) is now (50, 25, 300, 200).
    EXPECT_EQ(list[0], WindowCandidate(1, QStringLiteral("Editor"), QRectF(50, 25, 300, 200), QStringLiteral("Editor"),
                                       QStringLiteral("Other"), 0.5));
    EXPECT_EQ(list[1].id, 2u);
}

TEST_F(CaptureEngineRules, OwnWindowsAreCandidatesOnlyWhileCapturable)
{
    // Both windows are of a size that would be listed, so being ours is the sole reason they are
    // missing.
    server->windowList = {ownWindow(1, QRect(0, 0, 600, 400)), ownWindow(2, QRect(0, 0, 600, 400))};
    EXPECT_TRUE(candidateIDs().isEmpty());
    CaptureEngine::setCapturableOwnWindows({1});
    EXPECT_EQ(candidateIDs(), QList<uint32_t>{1});
}

// --- fully shown ---

TEST_F(CaptureEngineRules, FullyShownComparesAlphaWithTheListedOne)
{
    struct Case {
        double listed, now;
        bool shown;
    };
    // A difference of 0.01 is let through: 0.495 against 0.5 passes, 0.485 does not. A listed
    // value above 1 is treated as 1, so 0.99 passes against 1.5.
    const Case cases[] = {
        {0.5, 0.495, true}, {0.5, 0.485, false}, {1, 0.99, true}, {1, 0.985, false}, {1.5, 0.99, true}};
    for (const Case &c : cases) {
        WindowInfo w = fakeWindow(1, QRect(0, 0, 600, 400));
        w.alpha = c.now;
        server->windowList = {w};
        EXPECT_EQ(CaptureEngine::isFullyShown(1, c.listed), c.shown) << c.listed << " " << c.now;
    }
}

// The list runs from front to back, so a window can be covered only by those before it. `over`
// starts at (600, 400) and hides the target's lower right 100 x 100 pixels.
TEST_F(CaptureEngineRules, FullyShownNeedsTheWholeWindowOnScreenOrKeptByACompositor)
{
    const WindowInfo target = fakeWindow(1, QRect(100, 100, 600, 400));
    const WindowInfo over = fakeWindow(2, QRect(600, 400, 300, 300));
    struct Case {
        const char *name;
        QList<WindowInfo> windows;
        bool kept;
        bool shown;
    };
    WindowInfo outside = target;
    // From 1700 the window's 600 pixels reach to 2300, past the display's 2000.
    outside.pixels.moveLeft(1700);
    WindowInfo hiddenOver = over;
    hiddenOver.onScreen = false;
    const Case cases[] = {
        {"alone", {target}, false, true},
        {"covered", {over, target}, false, false},
        {"covered but kept", {over, target}, true, true},
        {"under our own window", {ownWindow(3, over.pixels), target}, false, true},
        {"over another", {target, over}, false, true},
        {"covered by an unmapped window", {hiddenOver, target}, false, true},
        {"past the display's edge", {outside}, false, false},
        {"closed", {over}, false, false},
    };
    for (const Case &c : cases) {
        server->windowList = c.windows;
        server->ownPixels.clear();
        // Pixels of its own stand for a compositor that keeps the window's content, which makes
        // the cover irrelevant.
        if (c.kept)
            server->ownPixels.insert(1, filled(QSize(600, 400), qRgb(1, 2, 3)));
        EXPECT_EQ(CaptureEngine::isFullyShown(1), c.shown) << c.name;
    }
}

// --- configuration ---

TEST_F(CaptureEngineRules, RegionCropIsOutwardToWholePixelsAndClipped)
{
    struct Case {
        QRectF points;
        std::optional<QRect> crop;
    };
    // Edges are doubled, then the near ones rounded down and the far ones up. In the first case x
    // runs from 20.4 to 61 and becomes 20 to 61, 41 wide; y runs from 10.2 to 31 and becomes 10 to
    // 31, 21 high. In the third, 1980 to 2080 is cut at the display's 2000, leaving 20. With
    // nothing left there is no crop.
    const Case cases[] = {
        {QRectF(10.2, 5.1, 20.3, 10.4), QRect(20, 10, 41, 21)},
        {QRectF(10, 10, 0.2, 5), QRect(20, 20, 1, 10)},
        {QRectF(990, 490, 50, 50), QRect(1980, 980, 20, 20)},
        {QRectF(1005, 10, 20, 20), std::nullopt},
        {QRectF(10, 10, 0, 0), std::nullopt},
    };
    for (const Case &c : cases) {
        const CaptureTarget target = CaptureTarget::display(7, c.points);
        if (c.crop) {
            const CaptureEngine::Setup setup = awaited(CaptureEngine::configuration(target, true));
            EXPECT_EQ(setup.crop, c.crop);
            EXPECT_EQ(setup.scale, 2.0);
            // The size is that of the whole display; the region is carried by the crop alone.
            EXPECT_EQ(setup.size, QSize(2000, 1000));
            // The capture that may hide our windows and the plain read have to agree on the crop.
            EXPECT_EQ(awaited(CaptureEngine::capture(target)).image, server->root.copy(*c.crop));
            EXPECT_EQ(CaptureEngine::screenshot(setup).image, server->root.copy(*c.crop));
        } else {
            EXPECT_EQ(failureOf([&] { awaited(CaptureEngine::configuration(target, true)); }),
                      CaptureFailure::emptyFrame);
        }
    }
}

TEST_F(CaptureEngineRules, MissingTargetsAreGone)
{
    EXPECT_EQ(failureOf([] { awaited(CaptureEngine::capture(CaptureTarget::display(8))); }),
              CaptureFailure::displayGone);
    EXPECT_EQ(failureOf([] { awaited(CaptureEngine::capture(CaptureTarget::window(8))); }), CaptureFailure::windowGone);
    // A minimised window is still listed but not on screen, and fails just as one that is absent.
    WindowInfo minimised = fakeWindow(8, QRect(0, 0, 100, 100));
    minimised.onScreen = false;
    server->windowList = {minimised};
    EXPECT_EQ(failureOf([] { awaited(CaptureEngine::capture(CaptureTarget::window(8))); }), CaptureFailure::windowGone);
    // A setup outlives its display.
    const CaptureEngine::Setup setup = awaited(CaptureEngine::configuration(CaptureTarget::display(7), true));
    server->displayList.clear();
    EXPECT_EQ(failureOf([&] { awaited(CaptureEngine::capture(setup)); }), CaptureFailure::displayGone);
    EXPECT_EQ(failureOf([&] { CaptureEngine::screenshot(setup); }), CaptureFailure::displayGone);
}

// A real Qt window, shown for as long as the object lives. The fake server does not know of it
// until a test lists its id, which imitates a window that Qt has shown but the server has not
// listed yet. Create it on the GUI thread, as any QWindow.
class ShownWindow {
public:
    ShownWindow()
    {
        window.resize(100, 100);
        window.show();
    }
    uint32_t id() const { return uint32_t(window.winId()); }
    QWindow window;
};

TEST_F(CaptureEngineRules, WaitsBoundedlyForOwnWindowsNotYetListed)
{
    ShownWindow shown;
    // Listed after three waits.
    server->onPause = [&](FakeWindowServer &s) {
        // At x = 5000 it lies outside the display: enough to be listed, without covering anything.
        if (s.pauses == 3)
            s.windowList = {ownWindow(shown.id(), QRect(5000, 0, 10, 10))};
    };
    CaptureEngine::setCapturableOwnWindows({shown.id()});
    CaptureEngine::Setup setup = awaited(CaptureEngine::configuration(CaptureTarget::display(7), true));
    EXPECT_EQ(server->pauses, 3);
    EXPECT_EQ(setup.keptOwnWindows, QSet<uint32_t>{shown.id()});

    // Never listed: sixteen waits, then on without keeping any of our windows.
    server->pauses = 0;
    server->windowList.clear();
    server->onPause = nullptr;
    setup = awaited(CaptureEngine::configuration(CaptureTarget::display(7), true));
    EXPECT_EQ(server->pauses, CaptureEngine::ownWindowWaits);
    EXPECT_TRUE(setup.keptOwnWindows.isEmpty());

    // Without own windows asked for and one of ours listed, nothing is awaited.
    server->pauses = 0;
    server->windowList = {ownWindow(99, QRect(5000, 0, 10, 10))};
    setup = awaited(CaptureEngine::configuration(CaptureTarget::display(7), false));
    EXPECT_EQ(server->pauses, 0);
    EXPECT_TRUE(setup.keptOwnWindows.isEmpty());
}

TEST_F(CaptureEngineRules, DisplayGoneWhileWaiting)
{
    ShownWindow shown;
    // The display vanishes during the first wait. The configuration has to look at the displays
    // again afterwards, or it would hand out one that is gone.
    server->onPause = [](FakeWindowServer &s) { s.displayList.clear(); };
    EXPECT_EQ(failureOf([] { awaited(CaptureEngine::configuration(CaptureTarget::display(7), true)); }),
              CaptureFailure::displayGone);
}

// --- leaving our windows out ---

TEST_F(CaptureEngineRules, OwnWindowsOverTheAreaAreHiddenForTheCaptureAndRestored)
{
    // The area is 400 x 400 pixels. Window 1 is ours and inside it, window 2 is ours but at (1500,
    // 800), and window 3 is inside but belongs to another application. So 1 alone is hidden.
    server->windowList = {ownWindow(1, QRect(100, 100, 50, 50)), ownWindow(2, QRect(1500, 800, 50, 50)),
                          fakeWindow(3, QRect(0, 0, 300, 300))};
    const CaptureEngine::Shot shot = awaited(CaptureEngine::capture(CaptureTarget::display(7, QRectF(0, 0, 200, 200))));
    EXPECT_EQ(shot.image, server->beneath.copy(0, 0, 400, 400));
    // One inner list per act of hiding: a single act that took window 1.
    EXPECT_EQ(server->hidden, QList<QList<uint32_t>>{{1}});
    EXPECT_EQ(server->restored, server->hidden);
    // Gone at the first look, the same at the second: two waits.
    EXPECT_EQ(server->pauses, 2);
}

TEST_F(CaptureEngineRules, NothingIsHiddenWhenNoOwnWindowIsOverTheArea)
{
    server->windowList = {ownWindow(1, QRect(1500, 800, 50, 50))};
    // Window 2 lies over the area but is marked as capturable, so it belongs in the picture.
    // Window 1 is outside. That leaves nothing to hide, and nothing to wait for.
    CaptureEngine::setCapturableOwnWindows({2});
    server->windowList.append(ownWindow(2, QRect(0, 0, 50, 50)));
    const CaptureEngine::Shot shot = awaited(CaptureEngine::capture(CaptureTarget::display(7, QRectF(0, 0, 200, 200))));
    EXPECT_EQ(shot.image, server->root.copy(0, 0, 400, 400));
    EXPECT_TRUE(server->hidden.isEmpty());
    EXPECT_EQ(server->pauses, 0);
}

TEST_F(CaptureEngineRules, HidingWaitsAtMostSixteenStepsAndAlwaysRestores)
{
    server->windowList = {ownWindow(1, QRect(100, 100, 50, 50))};
    // The fake screen would need 1000 waits to show the window gone. The engine gives up at its
    // own bound, takes the picture anyway and restores the window.
    server->repaintAfter = 1000;
    awaited(CaptureEngine::capture(CaptureTarget::display(7)));
    EXPECT_EQ(server->pauses, CaptureEngine::ownWindowWaits);
    EXPECT_EQ(server->restored.size(), 1);

    // The screen stops answering while our window is away: the capture fails, the window comes back.
    server->hidden.clear();
    // Both records start afresh, so the comparison at the end concerns the failing capture alone.
    server->restored.clear();
    server->repaintAfter = 1;
    // The first wait turns the picture under our windows into a null image, which the capture
    // reports as an empty frame.
    server->onPause = [](FakeWindowServer &s) { s.beneath = QImage(); };
    EXPECT_EQ(failureOf([] { awaited(CaptureEngine::capture(CaptureTarget::display(7))); }),
              CaptureFailure::emptyFrame);
    EXPECT_EQ(server->restored, server->hidden);
}

TEST_F(CaptureEngineRules, CapturesTakeTurnsHidingOurWindows)
{
    server->windowList = {ownWindow(1, QRect(100, 100, 50, 50))};
    // Both are started before the event loop runs, so they overlap. Waiting for the second is
    // enough, because captures that take turns in order have finished the first by then.
    const QFuture<CaptureEngine::Shot> first = CaptureEngine::capture(CaptureTarget::display(7));
    const QFuture<CaptureEngine::Shot> second = CaptureEngine::capture(CaptureTarget::display(7));
    awaited(second);
    EXPECT_TRUE(first.isFinished());
    // Each lists our windows while none is away, and puts back what it took.
    EXPECT_EQ(server->calls, QStringList({"list", "hide", "restore", "list", "hide", "restore"}));
}

TEST_F(CaptureEngineRules, PixelReadsLeaveOurWindowsAsTheyAre)
{
    server->windowList = {ownWindow(1, QRect(100, 100, 50, 50))};
    const CaptureEngine::Setup setup = awaited(CaptureEngine::configuration(CaptureTarget::display(7), false));
    // A direct screenshot reads the screen as it stands, our window included, since it has no step
    // in which to hide anything.
    EXPECT_EQ(CaptureEngine::screenshot(setup).image, server->root);
    // The selection is in points: 100 x 100 of them are 200 x 200 pixels.
    EXPECT_EQ(CaptureEngine::screenshot(setup, QRectF(0, 0, 100, 100)).image, server->root.copy(0, 0, 200, 200));
    EXPECT_TRUE(server->hidden.isEmpty());
    // Through the GUI thread the window leaves the picture.
    EXPECT_EQ(awaited(CaptureEngine::capture(setup, QRectF(0, 0, 100, 100))).image,
              server->beneath.copy(0, 0, 200, 200));
    EXPECT_EQ(server->restored, QList<QList<uint32_t>>{{1}});
}

// --- quitting ---

TEST_F(CaptureEngineRules, QuittingWhileACaptureRunsNeedsNoGuiThread)
{
    ShownWindow shown; // shown by Qt; the slow server lists it only after three waits
    server->onPause = [&](FakeWindowServer &s) {
        // The short sleep makes each wait last, so the capture is still under way when the GUI
        // thread enters the quit path.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        if (s.pauses == 3)
            s.windowList = {ownWindow(shown.id(), QRect(100, 100, 50, 50))};
    };
    server->repaintAfter = 1000; // the window never seems to go: the whole bounded wait
    // True from shutDown means that the running work ended before the deadline. The GUI thread is
    // blocked meanwhile and handles no events, so work that waited for it would hang until the
    // deadline and give false.
    const QFuture<CaptureEngine::Shot> shot = CaptureEngine::capture(CaptureTarget::display(7));
    // The GUI thread waits in the quit path while the capture waits for our window to be listed ...
    EXPECT_TRUE(WorkPools::shutDown(QDeadlineTimer(10000)));
    // ... and again while it waits for the hidden window to leave the screen.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server->hidden.isEmpty(); }, 10000));
    // Hiding happens on the GUI thread, so it could run only in the event loop of the wait above.
    // From here the background work again has to finish without that thread.
    EXPECT_TRUE(WorkPools::shutDown(QDeadlineTimer(10000)));
    awaited(shot);
    // The window comes back even though the quit path ran while it was hidden.
    EXPECT_EQ(server->restored, QList<QList<uint32_t>>{{shown.id()}});
}

TEST_F(CaptureEngineRules, AReadThatHangsIsLeftBehindAtTheQuitDeadline)
{
    QSemaphore stuck;
    // The semaphore starts at zero, so the read blocks until the test releases it. The read then
    // hands its unit back, so a further read would pass as well. The semaphore is held by
    // reference and has to outlive the capture, which is why the test awaits the shot before it
    // ends.
    server->onGrab = [&] {
        stuck.acquire();
        stuck.release();
    };
    const QFuture<CaptureEngine::Shot> shot = CaptureEngine::capture(CaptureTarget::display(7));
    // The read is still stuck after 50 milliseconds, so shutDown returns false instead of waiting
    // on.
    EXPECT_FALSE(WorkPools::shutDown(QDeadlineTimer(50)));
    stuck.release();
    // Work left behind is not cancelled: once released, it still delivers its picture.
    EXPECT_EQ(awaited(shot).image, server->root);
}

// --- window capture ---

TEST_F(CaptureEngineRules, WindowCapturePrefersTheCompositorsPixels)
{
    const WindowInfo target = fakeWindow(1, QRect(100, 100, 600, 400));
    const WindowInfo over = fakeWindow(2, QRect(600, 400, 300, 300));
    server->windowList = {over, target};
    // Covered and without pixels of its own, the window cannot be shown whole. The capture fails
    // rather than return a picture with the other window in it.
    EXPECT_EQ(failureOf([] { awaited(CaptureEngine::capture(CaptureTarget::window(1))); }), CaptureFailure::windowGone);

    const QImage own = filled(QSize(600, 400), qRgb(9, 9, 9));
    server->ownPixels.insert(1, own);
    // The other window still covers the target, but with the compositor's pixels that does not
    // matter.
    CaptureEngine::Shot shot = awaited(CaptureEngine::capture(CaptureTarget::window(1)));
    EXPECT_EQ(shot.image, own);
    EXPECT_EQ(shot.scale, 2.0);

    // Uncovered and not kept: cut from the screen, with our window over it taken away.
    server->ownPixels.clear();
    // Our window at (150, 150) lies within the target. It does not count as a cover, since it can
    // be hidden for the moment of the capture.
    server->windowList = {ownWindow(5, QRect(150, 150, 10, 10)), target};
    shot = awaited(CaptureEngine::capture(CaptureTarget::window(1)));
    EXPECT_EQ(shot.image, server->beneath.copy(target.pixels));
    EXPECT_EQ(server->hidden, QList<QList<uint32_t>>{{5}});
}

// --- selections of a setup ---

TEST_F(CaptureEngineRules, SelectionCapturesHaveTheRequestedPixelSize)
{
    const CaptureEngine::Setup setup = awaited(CaptureEngine::configuration(CaptureTarget::display(7), true));
    struct Case {
        QRectF selection;
        QSize size;
    };
    // The size follows the selection even where the display ends. The third reaches to 1010 points
    // on a display of 1000, yet gives the full 40 x 20 pixels. The second spans 21 to 21.6 pixels
    // and is rounded outward to a single one.
    const Case cases[] = {
        {QRectF(10, 10, 20, 10), QSize(40, 20)},
        {QRectF(10.5, 10.5, 0.3, 0.3), QSize(1, 1)},
        {QRectF(990, 495, 20, 10), QSize(40, 20)},
    };
    for (const Case &c : cases) {
        const CaptureEngine::Shot shot = awaited(CaptureEngine::capture(setup, c.selection));
        EXPECT_EQ(shot.image.size(), c.size) << c.selection.x();
        EXPECT_EQ(shot.scale, 2.0);
    }
    EXPECT_EQ(awaited(CaptureEngine::capture(setup, QRectF(10, 10, 20, 10))).image, server->root.copy(20, 20, 40, 20));
    // Past the display's edge there is nothing: black.
    const QImage edge = awaited(CaptureEngine::capture(setup, QRectF(990, 495, 20, 10))).image;
    // The picture starts at (1980, 990), so its top left pixel is still on the display. Its last
    // one would be (2019, 1009), beyond 2000 x 1000.
    EXPECT_EQ(edge.pixel(0, 0), server->root.pixel(1980, 990));
    EXPECT_EQ(edge.pixel(39, 19), qRgb(0, 0, 0));
}

// --- crop ---

TEST(CaptureEngineCrop, CropsOutwardToWholePixels)
{
    const QImage image = numbered(QSize(100, 100));
    // Across, 20.4 to 20.8 becomes 20 to 21, one pixel. Down, 10.2 to 16.2 becomes 10 to 17, seven
    // pixels.
    std::optional<QImage> c = CaptureEngine::crop(image, QRectF(10.2, 5.1, 0.2, 3), 2);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->size(), QSize(1, 7));
    EXPECT_EQ(c->pixel(0, 0), image.pixel(20, 10));
    // From 80 to 120 pixels in an image of 100: cut to the 20 that exist.
    c = CaptureEngine::crop(image, QRectF(40, 40, 20, 20), 2);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->size(), QSize(20, 20));
    // At 2 pixels per point, 50 points is pixel 100, just past the last column, so nothing is left
    // to crop.
    EXPECT_FALSE(CaptureEngine::crop(image, QRectF(50, 0, 10, 10), 2));
    // The copy owns its pixels.
    QImage source = image.copy();
    const QImage copy = *CaptureEngine::crop(source, QRectF(0, 0, 5, 5), 1);
    source.fill(Qt::white);
    EXPECT_EQ(copy.pixel(1, 1), image.pixel(1, 1));
}

// --- refusal ---

TEST_F(CaptureEngineRules, RefusedCapturesAreRecognisedAsDeclined)
{
    access->refuses = true;
    // Caught by hand because the exception itself is examined, as an object and as a pointer. The
    // pointer form needs the handler, since current_exception() is null outside it.
    try {
        awaited(CaptureEngine::capture(CaptureTarget::display(7)));
        FAIL() << "expected a refusal";
    } catch (const std::exception &e) {
        EXPECT_TRUE(CaptureEngine::isUserDeclined(e));
        EXPECT_TRUE(CaptureEngine::isUserDeclined(std::current_exception()));
    }
    EXPECT_FALSE(CaptureEngine::isUserDeclined(CaptureFailure(CaptureFailure::displayGone)));
    EXPECT_FALSE(CaptureEngine::isUserDeclined(std::make_exception_ptr(CaptureFailure(CaptureFailure::windowGone))));
    // A null pointer holds no exception and is simply not a refusal.
    EXPECT_FALSE(CaptureEngine::isUserDeclined(std::exception_ptr()));
}

TEST(ScreenAccessBlack, OnlyAWhollyBlackImageIsBlack)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(0xFF000000);
    EXPECT_TRUE(isBlackImage(image));
    // The last pixel gets the smallest possible step of blue, so a check that stops early or
    // allows a tolerance would still call the image black.
    image.setPixel(7, 7, qRgb(0, 0, 1));
    EXPECT_FALSE(isBlackImage(image));
    // A null image has no pixels and does not count as black.
    EXPECT_FALSE(isBlackImage(QImage()));
}

} // namespace
