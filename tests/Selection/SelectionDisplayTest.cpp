// The overlay on a real X server with openbox, driven by xdotool as a person would: drags, clicks
// on windows and on the desktop, sizes below the minimum, Escape, two monitors of one screen, and
// the live loupe under a compositor.
// With MIRVELTA_SELECTION_SHOTS set to a folder, the drag test leaves screenshots of the overlay
// there (light and dark desktop) to look at.
#include "Capture/CaptureEngine.h"
#include "Glass/GlassSurface.h"
#include "PrivateSettings.h"
#include "Selection/Loupe.h"
#include "Selection/OverlayWindow.h"
#include "Selection/SelectionOverlay.h"
#include "Selection/SelectionSurface.h"
#include "Settings/Settings.h"
#include "X11Displays.h"
#include "X11Focus.h"
#include "X11Reply.h"

#include <gtest/gtest.h>
#include <cstring>
#include <memory>
#include <optional>
#include <QGuiApplication>
#include <QProcess>
#include <QScopeGuard>
#include <QScreen>
#include <QTest>

namespace {

// Gives true just for a program that started, ended by itself within 10 seconds and returned 0.
// One still running at the time limit is killed when p is destroyed.
bool run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// A failed ASSERT returns from this function alone: the calling test is marked as failed but goes
// on with its next step.
void xdotool(const QStringList &args)
{
    ASSERT_TRUE(run(QStringLiteral("xdotool"), args)) << args.join(' ').toStdString();
    QTest::qWait(60); // lets the events reach the overlay before the next step
}

// A window of another process, so the overlay may pick it.
class Helper {
public:
    // Blocks until the helper prints its first line, which is read as its X window id. The id
    // stays 0 if nothing comes within 10 seconds or the line is not a number. The id can be known
    // before the window is in the overlay's list, so tests that pick the window poll listed() as
    // well.
    Helper(const QString &geometry, const QString &title, const QString &colour)
    {
        m_process.start(QStringLiteral(SELECTION_WINDOW_HELPER), {geometry, title, colour});
        if (m_process.waitForReadyRead(10000))
            m_id = m_process.readLine().trimmed().toUInt();
    }
    ~Helper()
    {
        // The end of its input comes first, with 3 seconds for the helper to leave by itself; kill
        // is the fallback. The wait after it keeps QProcess from being destroyed while its process
        // still runs.
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(3000))
            m_process.kill();
        m_process.waitForFinished();
    }
    uint32_t id() const { return m_id; }
    // One colour per line, so the newline is what ends the value. QProcess buffers the write, and
    // it goes out while the test waits in the event loop.
    void setColour(const QString &colour) { m_process.write((colour + QLatin1Char('\n')).toLatin1()); }

private:
    QProcess m_process;
    uint32_t m_id = 0;
};

// A desktop picture published on the root under `property` as background setters publish it, for
// the life of the object: a small tile of one colour.
class RootPicture {
public:
    // Uses a connection of its own and keeps it open, because the X server frees a client's
    // pixmaps when its connection closes: the picture lasts as long as this object.
    RootPicture(const char *property, QRgb colour) : m_connection(xcb_connect(nullptr, nullptr))
    {
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_root = screen->root;
        const xcb_pixmap_t pixmap = xcb_generate_id(m_connection);
        xcb_create_pixmap(m_connection, screen->root_depth, pixmap, m_root, 16, 16);
        const xcb_gcontext_t gc = xcb_generate_id(m_connection);
        // QRgb carries alpha in its top byte, which is no part of the pixel: 0xff3050a0 becomes
        // 0x3050a0. Using that as the pixel value relies on a root visual with eight bits each of
        // red, green and blue, in that order.
        const uint32_t pixel = colour & 0xffffff;
        xcb_create_gc(m_connection, gc, pixmap, XCB_GC_FOREGROUND, &pixel);
        const xcb_rectangle_t all{0, 0, 16, 16};
        xcb_poly_fill_rectangle(m_connection, pixmap, gc, 1, &all);
        xcb_free_gc(m_connection, gc);
        // The 0 means "not only if it exists": the server makes the atom when no background setter
        // has used the name before.
        const X11Reply<xcb_intern_atom_reply_t> atom =
            x11Reply(xcb_intern_atom_reply, m_connection,
                     xcb_intern_atom(m_connection, 0, uint16_t(strlen(property)), property));
        m_atom = atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
        // The property's value is a single 32-bit item, the pixmap's id, and not the picture
        // itself. Whoever reads it must then fetch the pixels from that pixmap.
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_root, m_atom, XCB_ATOM_PIXMAP, 32, 1, &pixmap);
        // Asking for the focus is only a round trip: its reply comes after the server has handled
        // every earlier request of this connection, so the picture is drawn and published when the
        // constructor returns. The reply is allocated by xcb and freed here.
        free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }
    ~RootPicture()
    {
        xcb_delete_property(m_connection, m_root, m_atom);
        xcb_disconnect(m_connection);
    }
    // A copy would disconnect the same connection a second time.
    RootPicture(const RootPicture &) = delete;
    RootPicture &operator=(const RootPicture &) = delete;

private:
    xcb_connection_t *m_connection;
    xcb_window_t m_root = 0;
    xcb_atom_t m_atom = XCB_ATOM_NONE;
};

// Asks for the window list afresh at each call, so it can be polled until a helper's window turns
// up.
bool listed(uint32_t id)
{
    for (const WindowCandidate &c : CaptureEngine::windowCandidates()) {
        if (c.id == id)
            return true;
    }
    return false;
}

// Holds one overlay at a time and what its callback delivered. Completions are counted apart from
// the result because a cancel completes too, with an empty result.
class Desktop : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        run(QStringLiteral("xsetroot"), {QStringLiteral("-solid"), QStringLiteral("#5b6770")});
    }

    // A stored ratio would reshape the drags below, whose expected sizes, such as 541 × 363, hold
    // for a free selection.
    void SetUp() override { Settings::open()->remove(QStringLiteral("shotSelectionRatio")); }

    void TearDown() override
    {
        // An overlay that a failed test left open is finished while the members its callback
        // writes to still exist.
        if (overlay && !overlay->isFinished())
            overlay->finish(std::nullopt);
        overlay.reset();
        // The panel handed over for the in-place editor does not go with the overlay; whoever
        // receives the result has to delete it.
        if (result && result->window)
            delete result->window.data();
        // A test that stopped between press and release would leave the button held on the X
        // server, and the next test's first move would be a drag.
        xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    }

    // Returns once the overlay can answer a click: shown, and with its window list ready.
    // Scrolling actions are not held up for a list. The completion count runs on from one start to
    // the next, so a test that starts twice expects 2 or resets it.
    void start(CaptureAction action)
    {
        overlay = std::make_unique<SelectionOverlay>(action, true, [this](std::optional<SelectionResult> r) {
            ++completions;
            result = r;
        });
        overlay->show();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return overlay->isShown() && (overlay->candidatesReady() || action.scrolls()); }, 10000));
        QTest::qWait(200); // mapped and drawn
    }

    // Goes by way of the midpoint, so the overlay sees the pointer move with the button down
    // before it reaches the end: (600, 300) to (640, 340) passes (620, 320). The screenshot is
    // taken before the release, while the selection is still drawn.
    void dragTo(QPoint from, QPoint to, const QString &shot = {})
    {
        xdotool({QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y())});
        xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
        const QPoint mid = (from + to) / 2;
        xdotool({QStringLiteral("mousemove"), QString::number(mid.x()), QString::number(mid.y())});
        xdotool({QStringLiteral("mousemove"), QString::number(to.x()), QString::number(to.y())});
        if (!shot.isEmpty()) {
            // Gives the overlay time to paint the last move. The result of the import command is
            // ignored, as the pictures are only to look at.
            QTest::qWait(300);
            run(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), shot});
        }
        xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    }

    void clickAt(QPoint at)
    {
        xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
        xdotool({QStringLiteral("click"), QStringLiteral("1")});
    }

    std::unique_ptr<SelectionOverlay> overlay;
    int completions = 0;
    std::optional<SelectionResult> result;
};

} // namespace

TEST_F(Desktop, ADragGivesTheRegionInPoints)
{
    const QString shots = qEnvironmentVariable("MIRVELTA_SELECTION_SHOTS");
    // The drag starts inside this window, which spans x 160 to 860 and y 140 to 560. The test thus
    // also shows that a drag gives its region and not the window it began on.
    Helper editor(QStringLiteral("700x420+160+140"), QStringLiteral("Editor"), QStringLiteral("f4f1e8"));
    Helper terminal(QStringLiteral("520x300+980+520"), QStringLiteral("Terminal"), QStringLiteral("1d2430"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return listed(editor.id()) && listed(terminal.id()); }, 10000));
    // One pass over a mid grey is enough for the checks; a light and a dark pass are made when
    // screenshots are wanted.
    const QStringList backgrounds = shots.isEmpty() ? QStringList{QStringLiteral("#5b6770")}
                                                    : QStringList{QStringLiteral("#eef0f2"), QStringLiteral("#15181c")};
    for (const QString &background : backgrounds) {
        run(QStringLiteral("xsetroot"), {QStringLiteral("-solid"), background});
        // Each pass waits for exactly one completion, so the count of the pass before must go.
        completions = 0;
        result.reset();
        start(CaptureAction::quickPin);
        ASSERT_TRUE(overlay->tookKeyboard());
        const QString shot =
            shots.isEmpty() ? QString() : shots + QStringLiteral("/drag-%1.png").arg(background.mid(1));
        if (!shots.isEmpty()) {
            xdotool({QStringLiteral("mousemove"), QStringLiteral("600"), QStringLiteral("400")});
            QTest::qWait(300);
            run(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"),
                                           shots + QStringLiteral("/hover-%1.png").arg(background.mid(1))});
        }
        dragTo({300, 250}, {841, 613}, shot);
        ASSERT_TRUE(QTest::qWaitFor([&] { return completions == 1; }, 5000));
        ASSERT_TRUE(result);
        QScreen *screen = QGuiApplication::screenAt(QPoint(300, 250));
        const auto id = X11Displays::captureDisplayID(screen);
        ASSERT_TRUE(id);
        // The target counts from the corner of its display, the region from that of the whole
        // desktop. On a screen that starts at x = 200 the same drag would have a target at x = 100
        // and a region at x = 300.
        const QRectF local = QRectF(300, 250, 541, 363).translated(-QPointF(screen->geometry().topLeft()));
        EXPECT_EQ(result->target, CaptureTarget::display(*id, local));
        EXPECT_EQ(result->region, QRectF(300, 250, 541, 363));
        // The frozen picture is in device pixels, the geometry in points: 1440 × 900 points at a
        // ratio of 2 make 2880 × 1800.
        EXPECT_EQ(result->frozen.size(), screen->geometry().size() * screen->devicePixelRatio());
        EXPECT_FALSE(result->window); // pinning needs no editor panel
    }
}

TEST_F(Desktop, AClickOnAWindowPicksItAndOnTheDesktopTheScreen)
{
    Helper helper(QStringLiteral("400x300+500+300"), QStringLiteral("Picked"), QStringLiteral("c0392b"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return listed(helper.id()); }, 10000));
    start(CaptureAction::quickSave);
    clickAt({700, 450});
    ASSERT_TRUE(QTest::qWaitFor([&] { return completions == 1; }, 5000));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->target, CaptureTarget::window(helper.id()));
    // The window manager may put a frame around the 400 × 300 the helper asked for, so the region
    // has to contain that area and need not equal it.
    EXPECT_TRUE(result->region.contains(QRectF(500, 300, 400, 300)));
    ASSERT_TRUE(result->window); // the in-place editor's panel stays up
    EXPECT_TRUE(result->window->isVisible());
    // Taken away before the second overlay starts, as a panel still on the screen could get in the
    // way of the next click.
    delete result->window.data();

    result.reset();
    start(CaptureAction::quickPin);
    // This point is left of and above the helper, whose own area starts at (500, 300), so no
    // window is hit and the target is the display with no rectangle.
    clickAt({40, 40});
    ASSERT_TRUE(QTest::qWaitFor([&] { return completions == 2; }, 5000));
    ASSERT_TRUE(result);
    QScreen *screen = QGuiApplication::screenAt(QPoint(40, 40));
    EXPECT_EQ(result->target, CaptureTarget::display(*X11Displays::captureDisplayID(screen)));
    EXPECT_EQ(result->region, QRectF(screen->geometry()));
}

TEST_F(Desktop, TooSmallSelectsNothingAndEscapeCancelsGivingTheFocusBack)
{
    Helper helper(QStringLiteral("300x200+200+200"), QStringLiteral("Before"), QStringLiteral("27ae60"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return listed(helper.id()); }, 10000));
    // With --sync the command returns only when the window is active, so the overlay started next
    // finds the helper as the owner of the focus.
    xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(helper.id())});
    start(CaptureAction::scrollCopy);
    EXPECT_EQ(overlay->ownerAtStart()->window, helper.id());
    dragTo({600, 300}, {640, 340}); // 40 × 40: below the scrolling minimum of 48 × 100
    QTest::qWait(200);
    // A drag that is too small leaves the overlay open and waiting, so Escape still has something
    // to cancel.
    EXPECT_EQ(completions, 0);
    EXPECT_TRUE(overlay->surfaces().first()->smallSelection());
    xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return completions == 1; }, 5000));
    EXPECT_FALSE(result);
    // The window manager moves the focus in its own time, hence the polling. There may be no
    // active window in between, so the optional is tested before it is read.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const auto active = X11Focus::activeApplication();
            return active && active->window == helper.id();
        },
        5000));
}

TEST_F(Desktop, TwoMonitorsOfOneScreenGetAPanelEach)
{
    const QRect root = QGuiApplication::primaryScreen()->virtualGeometry();
    // The one real screen is divided into two monitors side by side: a root of 1600 points gives
    // two of 800, the second starting at x = 800.
    const int half = root.width() / 2;
    const QString height = QString::number(root.height());
    ASSERT_TRUE(run(QStringLiteral("xrandr"),
                    {QStringLiteral("--setmonitor"), QStringLiteral("L"),
                     QStringLiteral("%1/254x%2/286+0+0").arg(half).arg(height), QStringLiteral("screen")}));
    // The %1 stands here twice, so the first arg fills both the width and the x offset. An output
    // belongs to one monitor at a time, and the left one has it, so this one names none.
    ASSERT_TRUE(run(QStringLiteral("xrandr"),
                    {QStringLiteral("--setmonitor"), QStringLiteral("R"),
                     QStringLiteral("%1/254x%2/286+%1+0").arg(half).arg(height), QStringLiteral("none")}));
    // A destructor also runs when an ASSERT leaves the test early. It waits until Qt is back to
    // one screen, so that the next test starts from the usual layout.
    struct Restore {
        ~Restore()
        {
            run(QStringLiteral("xrandr"), {QStringLiteral("--delmonitor"), QStringLiteral("R")});
            run(QStringLiteral("xrandr"), {QStringLiteral("--delmonitor"), QStringLiteral("L")});
            (void)QTest::qWaitFor([] { return QGuiApplication::screens().size() == 1; }, 5000);
        }
    } restore;
    // Qt renames and resizes its screens over a few events; the overlay starts once each one is
    // a monitor of its own.
    const auto split = [&] {
        // Read anew at each poll, since Qt replaces and resizes its screens while the change comes
        // in.
        const QList<QScreen *> screens = QGuiApplication::screens();
        return screens.size() == 2 && std::all_of(screens.begin(), screens.end(), [&](QScreen *s) {
                   return s->geometry().width() == half && X11Displays::captureDisplayID(s);
               });
    };
    (void)QTest::qWaitFor(split, 5000);
    ASSERT_TRUE(split()) << "Qt does not show RandR monitors as screens";
    QTest::qWait(300);
    start(CaptureAction::quickPin);
    const QList<OverlayWindow *> panels = overlay->panels();
    ASSERT_EQ(panels.size(), 2);
    QList<QRect> frames;
    for (OverlayWindow *p : panels)
        frames.append(p->geometry());
    EXPECT_TRUE(frames.contains(QRect(0, 0, half, root.height())));
    EXPECT_TRUE(frames.contains(QRect(half, 0, half, root.height())));

    dragTo({half + 100, 100}, {half + 300, 260});
    ASSERT_TRUE(QTest::qWaitFor([&] { return completions == 1; }, 5000));
    ASSERT_TRUE(result);
    QScreen *right = QGuiApplication::screenAt(QPoint(half + 100, 100));
    ASSERT_TRUE(right);
    EXPECT_EQ(result->screen, right);
    // With a half of 800 the drag runs from (900, 100) to (1100, 260). The target loses the
    // monitor's offset and starts at (100, 100); the region below keeps it and starts at x = 900.
    EXPECT_EQ(result->target,
              CaptureTarget::display(*X11Displays::captureDisplayID(right), QRectF(100, 100, 200, 160)));
    EXPECT_EQ(result->region, QRectF(half + 100, 100, 200, 160));
    // Only the monitor with the selection is in the frozen picture, not the whole root.
    EXPECT_EQ(result->frozen.width(), half);
}

TEST_F(Desktop, WithACompositorPanelsAndGlassAreTranslucent)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    {
        // These two are made before the compositor starts, and the block destroys them before it
        // does. The translucent case is checked on new objects.
        OverlayWindow opaque(screen);
        EXPECT_FALSE(opaque.isTranslucent());
        GlassSurface glass(12, false, false, std::nullopt);
        glass.resize(120, 40);
        EXPECT_FALSE(glass.isTranslucent());
        EXPECT_FALSE(glass.mask().isEmpty()); // opaque, cut to its rounded outline
    }
    QProcess compositor;
    compositor.start(QStringLiteral("xcompmgr"), {});
    ASSERT_TRUE(compositor.waitForStarted());
    // Kept in a variable instead of asserted here: an ASSERT would leave the test before the
    // compositor is stopped below.
    const bool running = QTest::qWaitFor([] { return X11Focus::compositorRunning(); }, 5000);
    if (running) {
        OverlayWindow panel(screen);
        EXPECT_TRUE(panel.isTranslucent());
        EXPECT_TRUE(panel.testAttribute(Qt::WA_TranslucentBackground));
        GlassSurface glass(12, false, false, std::nullopt);
        glass.resize(120, 40);
        EXPECT_TRUE(glass.isTranslucent());
        EXPECT_TRUE(glass.mask().isEmpty());
    }
    compositor.terminate();
    compositor.waitForFinished();
    ASSERT_TRUE(running);
    // Waits for the compositor to be gone, or the next test could start with translucent panels.
    EXPECT_TRUE(QTest::qWaitFor([] { return !X11Focus::compositorRunning(); }, 5000));
}

TEST_F(Desktop, UnderACompositorTheLoupeFollowsAWindowThatChangesBeneathTheOverlay)
{
    QProcess compositor;
    compositor.start(QStringLiteral("xcompmgr"), {});
    ASSERT_TRUE(compositor.waitForStarted());
    // Stops the compositor on each way out, early returns by ASSERT included. It is declared after
    // the process, so it runs before the process object is destroyed.
    const auto stopCompositor = qScopeGuard([&] {
        compositor.terminate();
        compositor.waitForFinished();
        EXPECT_TRUE(QTest::qWaitFor([] { return !X11Focus::compositorRunning(); }, 5000));
    });
    ASSERT_TRUE(QTest::qWaitFor([] { return X11Focus::compositorRunning(); }, 5000));

    // Where the window no longer is, the desktop's published picture shows, or a neutral grey
    // without one: never what the picture from before the overlay had there.
    const struct {
        const char *property;
        QColor desktop;
    } cases[] = {
        {"_XROOTPMAP_ID", QColor(0x30, 0x50, 0xa0)},
        {"ESETROOT_PMAP_ID", QColor(0xa0, 0x70, 0x30)},
        {nullptr, QColor(0x80, 0x80, 0x80)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.property ? c.property : "no desktop picture");
        std::optional<RootPicture> desktop;
        if (c.property)
            desktop.emplace(c.property, c.desktop.rgb());
        Helper helper(QStringLiteral("300x200+150+150"), QStringLiteral("changing colour"), QStringLiteral("20c040"));
        ASSERT_NE(helper.id(), 0u);
        // The centre of the helper's window, 150 + 300 / 2 and 150 + 200 / 2. The pointer is put
        // there before the overlay opens and stays there for the whole round.
        xdotool({QStringLiteral("mousemove"), QStringLiteral("300"), QStringLiteral("250")});

        // Without freezing the panels are translucent: the screen stays live beneath them.
        overlay = std::make_unique<SelectionOverlay>(CaptureAction::quickCopy, false,
                                                     [this](std::optional<SelectionResult>) { ++completions; });
        overlay->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return overlay->isShown(); }, 10000));
        ASSERT_TRUE(overlay->panels().first()->isTranslucent());
        LoupeView *loupe = nullptr;
        // Only a surface that has the pointer is of use, as its loupe shows the colour under it.
        // If none has it, loupe stays null and the ASSERT ends the test.
        for (SelectionSurface *s : overlay->surfaces()) {
            if (s->pointer)
                loupe = s->loupe();
        }
        ASSERT_TRUE(loupe);
        // Polls, because a change reaches the loupe only after the helper, the compositor and the
        // overlay have each had their turn.
        const auto shows = [&](QColor colour) {
            return QTest::qWaitFor([&] { return loupe->swatch() == colour; }, 5000);
        };
        EXPECT_TRUE(shows(QColor(0x20, 0xc0, 0x40))) << loupe->valueText().toStdString();
        // The pointer does not move between the two colours, so no mouse event prompts the loupe:
        // it has to notice the change by itself.
        helper.setColour(QStringLiteral("c02040"));
        EXPECT_TRUE(shows(QColor(0xc0, 0x20, 0x40))) << loupe->valueText().toStdString();
        // The window now spans x 700 to 1000, well away from the pointer at x = 300, and the loupe
        // looks at bare desktop.
        xdotool(
            {QStringLiteral("windowmove"), QString::number(helper.id()), QStringLiteral("700"), QStringLiteral("150")});
        EXPECT_TRUE(shows(c.desktop)) << loupe->valueText().toStdString();
        overlay->finish(std::nullopt);
        overlay.reset();
    }
}
