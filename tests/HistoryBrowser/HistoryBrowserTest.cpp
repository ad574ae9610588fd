// The browser's keys and its closing, offscreen.
#include "HistoryBrowser/HistoryBrowser.h"
#include "HistoryBrowser/HistoryGridView.h"
#include "HistoryBrowserTestSupport.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

using namespace browsertest;

namespace {

// Drives the browser with hand-made key events and checks what reaches its callbacks, the store
// and the model. The fixture seeds four captures a minute apart, so ids[3] is the newest and
// ids[0] the oldest, then records copies, pins and closings in its own members. Keys go straight
// to the handler, so no window or focus is needed; the last test alone shows the windows.
class Browser : public BrowserFixture {
protected:
    void SetUp() override
    {
        seedCount(4);
        browser = std::make_unique<HistoryBrowser>(*store, settings, std::nullopt);
        browser->onCopy = [this](const HistoryEntry &e) { copied << e.id; };
        browser->onPin = [this](const HistoryEntry &e) { pinned << e.id; };
        browser->onClose = [this] { ++closes; };
    }
    bool press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString &text = {})
    {
        const QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
        return browser->handleKey(event);
    }
    HistoryBrowserModel &model() { return browser->model(); }

    // Declared in the derived class, so it is destroyed before the base fixture's store and
    // settings, which it was given by reference.
    std::unique_ptr<HistoryBrowser> browser;
    QList<QUuid> copied, pinned;
    int closes = 0;
};

} // namespace

TEST_F(Browser, ReturnCopiesTheSelectionAndClosesOnce)
{
    EXPECT_TRUE(press(Qt::Key_Left));
    const QUuid selected = *model().selectedID();
    // The newest, ids[3], is selected at the start, so one step left lands on ids[2].
    EXPECT_EQ(selected, ids[2]) << "the carousel steps to the next older capture";
    EXPECT_TRUE(press(Qt::Key_Return));
    EXPECT_EQ(copied, QList<QUuid>{selected});
    EXPECT_EQ(closes, 1);
    // Return has closed the browser already; closing again with either argument must not call
    // onClose a second time.
    browser->close(true);
    browser->close(false);
    EXPECT_EQ(closes, 1);
}

TEST_F(Browser, KeysActOnTheSelectionAndPassTheRestOn)
{
    struct Case {
        const char *name;
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
        // What handleKey returns: false leaves the key to the search field.
        bool used;
    };
    const QList<Case> cases{
        {"shift-left edits the search", Qt::Key_Left, Qt::ShiftModifier, {}, false},
        {"a letter is typed", Qt::Key_A, Qt::NoModifier, "a", false},
        {"ctrl-a is the search's", Qt::Key_A, Qt::ControlModifier, "a", false},
        {"space previews", Qt::Key_Space, Qt::NoModifier, " ", true},
        {"ctrl-s stars", Qt::Key_S, Qt::ControlModifier, "s", true},
    };
    // The cases share one browser and run in order, so the preview opened by Space is still up
    // when Ctrl+S arrives.
    for (const Case &c : cases)
        EXPECT_EQ(press(c.key, c.modifiers, c.text), c.used) << c.name;
    EXPECT_TRUE(model().previewing());
    // Entries are newest first, and the star lands on the first because Shift+Left did not move
    // the selection.
    EXPECT_TRUE(store->entries().first().starred);

    // Escape first ends the preview, then closes.
    EXPECT_TRUE(press(Qt::Key_Escape));
    EXPECT_FALSE(model().previewing());
    EXPECT_EQ(closes, 0);
    EXPECT_TRUE(press(Qt::Key_Escape));
    EXPECT_EQ(closes, 1);
}

TEST_F(Browser, CtrlBackspaceRemovesTheSelectedCaptureAndCtrlPPinsTheNext)
{
    const QUuid newest = ids[3];
    EXPECT_FALSE(press(Qt::Key_Delete, Qt::ControlModifier)) << "only Ctrl+Backspace deletes";
    EXPECT_TRUE(press(Qt::Key_Backspace, Qt::ControlModifier));
    // The removal has to finish in the store before the model can hear of it, hence the two waits
    // in this order.
    settle(*store);
    settleModel();
    EXPECT_EQ(store->entries().size(), 3);
    EXPECT_FALSE(QFile::exists(path(imageName(newest))));
    // With ids[3] gone the selection passes to its older neighbour, which Ctrl+P then pins.
    EXPECT_EQ(model().selectedID(), ids[2]);
    EXPECT_TRUE(press(Qt::Key_P, Qt::ControlModifier, "p"));
    EXPECT_EQ(pinned, QList<QUuid>{ids[2]});
    EXPECT_EQ(closes, 1);
}

TEST_F(Browser, OpensAWindowPerScreenAndLetsThemGoOnClose)
{
    browser->show();
    ASSERT_EQ(browser->windows().size(), QGuiApplication::screens().size());
    ASSERT_TRUE(browser->mainWindow());
    ASSERT_TRUE(browser->mainWindow()->grid());
    EXPECT_EQ(model().gridColumns, HistoryGridGeometry::columns(browser->mainWindow()->grid()->viewport()->width()));
    EXPECT_FALSE(browser->mainWindow()->grid()->tileRect(*model().selectedID()).isEmpty());
    // The list of windows empties at once on closing, but the window itself lives on for its fade;
    // the guarded pointer turns null when it is destroyed.
    const QPointer<HistoryWindow> window = browser->mainWindow();
    browser->close(false);
    EXPECT_TRUE(browser->windows().isEmpty());
    EXPECT_EQ(closes, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window; }, 2000)) << "the window stays after its fade";
}
