// The settings window offscreen, over a small host and a private settings file: every control
// shows its setting and writes it back, and the window's arithmetic; what the pages ask of the
// whole app (alerts, the history browser, the command tool) over the real controller.
#include "Settings/SettingsWindow.h"
#include "Commands/CommandTool.h"
#include "Commands/CommandToolLink.h"
#include "Common/ShotStyle.h"
#include "FakeSettingsHost.h"
#include "History/HistoryEntry.h"
#include "History/HistoryStore.h"
#include "HistoryBrowser/HistoryActions.h"
#include "HistoryBrowser/HistoryBrowser.h"
#include "Settings/Settings.h"
#include "Settings/SettingsController.h"
#include "Settings/SettingsPage.h"
#include "Settings/SettingsViews.h"
#include "Settings/ShrinkingLabel.h"
#include "Settings/SwitchButton.h"
#include "Settings/TileGridLayout.h"
#include "Shell/AppController.h"
#include "Shortcuts/ShortcutRouting.h"
#include "TestEnvironment.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

namespace {

// A screen of unknown height gives 620. The other cases agree with the available height less 80,
// held between 420 and 620: 1000 gives 920, cut to 620; 600 gives 520; 450 gives 370, raised to
// 420.
TEST(SettingsArithmetic, WindowHeightFollowsTheScreen)
{
    const std::pair<std::optional<int>, int> cases[] = {{std::nullopt, 620}, {1000, 620}, {600, 520}, {450, 420}};
    // A missing height is printed as -1 in a failure message; that number is never passed to
    // windowHeight.
    for (const auto &[available, height] : cases)
        EXPECT_EQ(SettingsController::windowHeight(available), height) << available.value_or(-1);
}

TEST(SettingsArithmetic, FitKeepsTheTopEdgeAndTheMinimum)
{
    // The usable area starts at y 30 and ends at x 1000 and y 730, so a fitted window must not
    // rise above 30 even when its frame began at 0.
    const QRect visible(0, 30, 1000, 700);
    const QSize minimum(780, 420);
    // A frame that fits keeps its size and only moves. From x 600, a width of 800 ends at 1400, so
    // x becomes 1000 - 800 = 200. From y 400, a height of 500 ends at 900, so y becomes 730 - 500
    // = 230.
    const struct {
        QRect frame, fitted;
    } cases[] = {
        {{100, 100, 800, 500}, {100, 100, 800, 500}}, // inside: unchanged
        {{600, 100, 800, 500}, {200, 100, 800, 500}}, // off the right edge: moved back
        {{100, 400, 800, 500}, {100, 230, 800, 500}}, // off the bottom: moved up
        {{-50, 0, 1200, 900}, {0, 30, 1000, 700}}, // larger than the screen: shrunk
        {{100, 100, 700, 300}, {100, 100, 780, 420}}, // below the minimum: grown
    };
    for (const auto &c : cases)
        EXPECT_EQ(SettingsController::fit(c.frame, visible, minimum), c.fitted) << c.frame.x() << "," << c.frame.y();
    // A window wider than the screen keeps to its left edge, never below its minimum width.
    EXPECT_EQ(SettingsController::fit({300, 100, 900, 500}, {0, 0, 600, 400}, minimum), QRect(0, 0, 780, 420));
}

TEST(SettingsArithmetic, PictureTilesFillAsManyColumnsAsFit)
{
    // A row of n tiles needs 70n + 8(n - 1): two need 148, so 147 still gives one column. At 500
    // six need 460 and seven 538; each of the six gets (500 - 40) / 6 = 76.7, cut to 76. The
    // height is the whole width divided by 11/7 and rounded: 76 gives 48.4, so 48, and 147 gives
    // 93.5, so 94.
    const struct {
        int width, columns;
        QSize tile;
    } cases[] = {
        {60, 1, {70, 45}}, // never narrower than the minimum
        {147, 1, {147, 94}},
        {148, 2, {70, 45}},
        {500, 6, {76, 48}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(TileGridLayout::columns(c.width, 70, 8), c.columns) << c.width;
        EXPECT_EQ(TileGridLayout::tileSize(c.width, 70, 8, 11.0 / 7.0), c.tile) << c.width;
    }
}

TEST(SettingsArithmetic, KeyLabelSpacingAndPages)
{
    // The spacing goes up by a whole unit between these two sizes, so each expected value is an
    // integer.
    EXPECT_EQ(SettingsViews::keyLabelSpacing(13.5), 2);
    EXPECT_EQ(SettingsViews::keyLabelSpacing(14.5), 3);
    for (int raw : {0, 1, 2, 3, 4})
        EXPECT_EQ(int(SettingsPage::fromIndex(raw)), raw);
    // Numbers that belong to no page fall back to the general page, so a bad index still opens
    // something.
    for (int raw : {6, 99, -1})
        EXPECT_EQ(SettingsPage::fromIndex(raw), SettingsPage::general) << raw;
}

// A title too long for its row first shrinks, to no less than 0.8 of its size, and only then is cut.
TEST(SettingsShrinkingTitle, ShrinksToFourFifthsBeforeItIsCut)
{
    const QFont full = ShotStyle::font(12.5, QFont::Normal);
    const QString title = QStringLiteral("Scrolling Capture");
    // Measured at the full size, so the rooms below hold for whatever font the machine supplies.
    const double natural = QFontMetricsF(full).horizontalAdvance(title);
    // Pixel sizes are whole numbers, so the floor of 0.8 is rounded up; rounding down would allow
    // a title smaller than four fifths.
    const int smallest = int(std::ceil(full.pixelSize() * 0.8));
    // The spare 2 pixels outlast the cut to a whole number in resize, so the first title keeps its
    // size. At 0.9 of the width shrinking is enough; at 0.5 even the smallest size is too wide, so
    // the text is cut as well.
    const struct {
        double room;
        bool shrinks, cut;
    } cases[] = {{natural + 2, false, false}, {natural * 0.9, true, false}, {natural * 0.5, true, true}};
    for (const auto &c : cases) {
        ShrinkingLabel label(title, full);
        label.resize(int(c.room), label.sizeHint().height());
        label.show();
        const QString shown = label.text();
        EXPECT_EQ(label.font().pixelSize() < full.pixelSize(), c.shrinks) << c.room;
        EXPECT_GE(label.font().pixelSize(), smallest) << c.room;
        EXPECT_LE(QFontMetricsF(label.font()).horizontalAdvance(shown), c.room) << c.room;
        EXPECT_EQ(shown != title, c.cut) << c.room << shown.toStdString();
        // The full title moves to the tooltip only when the text is cut; a title that merely
        // shrank is still readable and gets none.
        EXPECT_EQ(label.toolTip(), c.cut ? title : QString()) << c.room;
        // A layout may squeeze the label sideways but must not take height from it, so the minimum
        // height is at least the preferred one.
        EXPECT_GE(label.minimumSizeHint().height(), label.sizeHint().height());
    }
}

// Opens the window before each test. A test then calls show to pick a page and find to get its
// widgets by object name, and compares them with host.settings() and with stored.
class SettingsWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before showSettings, because opening the window already calls the host: "watch" is
        // recorded by the time a test body starts.
        host.controller = &controller;
        controller.showSettings();
        window = controller.window();
        // A fatal failure in SetUp keeps the test body from running, so the tests can use window
        // without checking it.
        ASSERT_NE(window, nullptr);
    }
    void show(SettingsPage page)
    {
        controller.setSettingsPage(int(page));
        // Work queued by the page switch runs here, before the test looks at the widgets.
        QCoreApplication::processEvents();
    }
    template <typename T> T *find(const QString &name) const
    {
        // Searches only the page now shown, so show must come first. A missing widget is reported
        // by name but null is still returned; the EXPECT doesn't end the test.
        T *w = window->pageWidget()->findChild<T *>(name);
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }
    // Reads through a newly opened settings object, not through the model, so it shows what was
    // written and not merely what was assigned.
    QVariant stored(const char *key) const { return Settings::open()->value(QLatin1String(key)); }

    // Members are built in this order and destroyed in reverse: the private directories must be in
    // place before the host and the controller are created, and must outlast both.
    PrivateXdg xdg{PrivateXdg::thisProcess};
    FakeSettingsHost host;
    SettingsController controller{host};
    SettingsWindow *window = nullptr;
};

} // namespace

TEST_F(SettingsWindowTest, EverySwitchShowsAndWritesItsSetting)
{
    // Each name serves three times: as the widget's object name, the AppSettings property and the
    // key in the file. All three must be renamed together.
    const struct {
        SettingsPage page;
        const char *name;
    } switches[] = {
        {SettingsPage::general, "playsCaptureSound"},   {SettingsPage::general, "freezesScreen"},
        {SettingsPage::general, "showsMenuBarIcon"},    {SettingsPage::general, "showsDockIcon"},
        {SettingsPage::general, "opensRecognizedText"}, {SettingsPage::general, "keepsHistory"},
        {SettingsPage::commands, "allowsCommands"},
    };
    AppSettings &settings = host.settings();
    for (const auto &s : switches) {
        SCOPED_TRACE(s.name);
        show(s.page);
        auto *toggle = find<SwitchButton>(QString::fromLatin1(s.name));
        ASSERT_NE(toggle, nullptr);
        // The test starts from whatever the setting holds and flips it, so it works for settings
        // that default to on and to off alike.
        const bool before = settings.property(s.name).toBool();
        EXPECT_EQ(toggle->isChecked(), before);
        // Control to setting, and into the file.
        toggle->click();
        EXPECT_EQ(settings.property(s.name).toBool(), !before);
        EXPECT_EQ(stored(s.name), QVariant(!before));
        // Setting to control.
        settings.setProperty(s.name, before);
        // Restoring through the property must move the switch without a click, and it leaves the
        // default in place for the next round.
        EXPECT_EQ(toggle->isChecked(), before);
        EXPECT_EQ(stored(s.name), QVariant(before));
    }
}

TEST_F(SettingsWindowTest, FormatSegmentsAndTheirExplanation)
{
    show(SettingsPage::general);
    // Fetched once and read again after the click, so a change of format has to update this label
    // in place; rebuilding the page would leave the pointer dangling.
    auto *detail = find<QLabel>("formatDetail");
    find<QAbstractButton>("format-jpeg")->click();
    EXPECT_EQ(host.settings().imageFormat(), ImageFormat::jpeg);
    EXPECT_EQ(stored("imageFormat"), QVariant("jpeg"));
    EXPECT_EQ(detail->text(), L("截图和长截图存为 JPG：文件较小，透明的地方会变成白色。"));
    // Now from the setting to the control: the model alone changes, and the segments must follow
    // with just the new one checked.
    host.settings().setImageFormat(ImageFormat::webp);
    EXPECT_TRUE(find<QAbstractButton>("format-webp")->isChecked());
    EXPECT_FALSE(find<QAbstractButton>("format-jpeg")->isChecked());
    // No folder yet: the row says so.
    EXPECT_EQ(find<QLabel>("folderName")->text(), L("尚未选择文件夹"));
}

TEST_F(SettingsWindowTest, ALongerHistoryPeriodTakesEffectAtOnce)
{
    show(SettingsPage::general);
    auto *days = find<QComboBox>("historyDays");
    ASSERT_EQ(days->count(), 3);
    EXPECT_EQ(days->currentData().toInt(), host.settings().historyDays());
    days->setCurrentIndex(2);
    // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so the test
    // emits it to set off the page's handler.
    emit days->activated(2);
    QCoreApplication::processEvents();
    EXPECT_EQ(host.settings().historyDays(), 30);
    EXPECT_EQ(stored("historyDays"), QVariant(30));
    EXPECT_TRUE(host.alerts.isEmpty()); // nothing expired, nothing asked
}

TEST_F(SettingsWindowTest, ChoosingATakenEditorKeySwapsBothRowsAndResetRestores)
{
    show(SettingsPage::editing);
    auto *rectangle = find<QComboBox>("key-rectangle");
    auto *ellipse = find<QComboBox>("key-ellipse");
    // The keys are read from the page and not written out, so the test holds whatever the default
    // keys are.
    const QString rectangleKey = rectangle->currentData().toString();
    const QString ellipseKey = ellipse->currentData().toString();
    // The rectangle's list must also offer the key the ellipse holds. If rectangle has A and
    // ellipse B, choosing B here leaves rectangle with B and ellipse with A, so no key serves two
    // tools.
    const int taken = rectangle->findData(ellipseKey);
    rectangle->setCurrentIndex(taken);
    emit rectangle->activated(taken);
    EXPECT_EQ(rectangle->currentData().toString(), ellipseKey);
    EXPECT_EQ(ellipse->currentData().toString(), rectangleKey);
    // The keys are stored as one map from tool name to key, under a single settings entry.
    EXPECT_EQ(stored("editorKeys").toMap().value("rectangle"), QVariant(ellipseKey));
    // Undo is a plain label and not a combo box: its key is shown in the platform's notation but
    // can't be chosen here.
    EXPECT_EQ(find<QLabel>("key-undo")->text(), QKeySequence(Qt::CTRL | Qt::Key_Z).toString(QKeySequence::NativeText));
    find<QAbstractButton>("resetEditorKeys")->click();
    EXPECT_EQ(rectangle->currentData().toString(), rectangleKey);
    EXPECT_EQ(ellipse->currentData().toString(), ellipseKey);
}

TEST_F(SettingsWindowTest, ShortcutRowsFollowRecording)
{
    show(SettingsPage::shortcuts);
    // A row's button is named by the number of its capture action, so the name is built from the
    // enum and not typed in.
    auto *save = find<QPushButton>(QStringLiteral("key-%1").arg(int(CaptureAction::quickSave)));
    auto *copy = find<QPushButton>(QStringLiteral("key-%1").arg(int(CaptureAction::quickCopy)));
    auto *message = find<QLabel>("message");
    EXPECT_EQ(message->text(), L("点按右侧按键即可修改。设置时按 Esc 取消。"));
    save->click();
    ASSERT_EQ(host.shortcuts().recording(), CaptureAction::quickSave);
    EXPECT_EQ(save->text(), L("按下组合键…"));
    // Only the row being recorded shows the prompt; the others keep showing their own keys.
    EXPECT_EQ(copy->text(), host.shortcuts().shortcut(CaptureAction::quickCopy).display());
    // Leaving the page ends the recording.
    show(SettingsPage::general);
    EXPECT_FALSE(host.shortcuts().recording());
}

TEST_F(SettingsWindowTest, ConflictLinesOfferToIgnoreOnlyApplications)
{
    // The pin's keys are held by an application, the text's by the desktop itself.
    host.conflicts = {
        {CaptureAction::quickPin, {"与某程序冲突", "换一个组合", true}},
        {CaptureAction::quickText, {"与系统冲突", "换一个组合", false}},
    };
    show(SettingsPage::shortcuts);
    const auto lines = window->pageWidget()->findChildren<QWidget *>("conflictLine");
    // Each action has a conflict line in the page, hidden when there is no conflict. That makes
    // the position in allCases usable as the index in rowOf; creating lines only on demand would
    // break the lookup.
    ASSERT_EQ(lines.size(), 9);
    const auto rowOf = [&](CaptureAction action) { return lines[CaptureAction::allCases().indexOf(action)]; };
    const struct {
        CaptureAction action;
        bool line, ignore;
    } rows[] = {
        {CaptureAction::quickCopy, false, false},
        {CaptureAction::quickPin, true, true},
        {CaptureAction::quickText, true, false},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.action.rawValue());
        QWidget *line = rowOf(r.action);
        // isVisibleTo asks whether the widget would be seen if the window were, so the answer
        // doesn't depend on the window really being on a screen.
        EXPECT_EQ(line->isVisibleTo(window), r.line);
        EXPECT_EQ(line->findChild<QPushButton *>("ignoreConflict")->isVisibleTo(window), r.ignore);
        if (r.line) {
            // The second text of the conflict, the advice, appears only as the tooltip.
            EXPECT_EQ(line->findChild<QLabel *>("conflict")->toolTip(), QStringLiteral("换一个组合"));
        }
    }
    EXPECT_EQ(find<QLabel>("message")->text(),
              L("标出的快捷键和别的快捷键用了同样的按键，按下时可能没反应。点按右侧按键可换一个组合。"));

    rowOf(CaptureAction::quickPin)->findChild<QPushButton *>("ignoreConflict")->click();
    // Ignoring hides that one line at once; the desktop's conflict below stays, having no button
    // to dismiss it.
    EXPECT_FALSE(rowOf(CaptureAction::quickPin)->isVisibleTo(window));
    EXPECT_TRUE(rowOf(CaptureAction::quickText)->isVisibleTo(window));
}

TEST_F(SettingsWindowTest, AnyPageNumberShowsAPageAndItsTitle)
{
    // 99 and -1 name no page and land on general; 3 and 4 are pages of their own. Mixing them
    // checks that the title and the sidebar follow in both directions.
    for (int raw : {3, 99, -1, 4}) {
        controller.setSettingsPage(raw);
        const SettingsPage page = SettingsPage::fromIndex(raw);
        EXPECT_EQ(window->titleLabel()->text(), page.title()) << raw;
        EXPECT_TRUE(window->pageButton(page)->isChecked()) << raw;
        // The beautify page is the one shown without a scroll area, so code that uses scrollArea()
        // must expect null there.
        EXPECT_EQ(window->scrollArea() == nullptr, page == SettingsPage::beautify) << raw;
    }
    // The host reports no pins by default, so the button to clear them stays hidden.
    EXPECT_FALSE(window->clearPinsButton()->isVisibleTo(window));
}

TEST_F(SettingsWindowTest, CommandButtonsFollowTheAllowSwitch)
{
    show(SettingsPage::commands);
    auto *install = find<QPushButton>("installTool");
    auto *copy = find<QPushButton>("copyMCP");
    EXPECT_FALSE(host.settings().allowsCommands());
    EXPECT_FALSE(install->isEnabled());
    EXPECT_FALSE(copy->isEnabled());
    // The buttons must follow the switch while the page is open, without its being shown again.
    find<SwitchButton>("allowsCommands")->click();
    EXPECT_TRUE(install->isEnabled());
    EXPECT_TRUE(copy->isEnabled());
    host.settings().setAllowsCommands(false);
}

TEST_F(SettingsWindowTest, OtherProgramsKeysAreWatchedOnlyWhileTheWindowIsOpen)
{
    // Comes from showSettings in SetUp; showing a page afterwards adds no second "watch".
    EXPECT_EQ(host.calls, QStringList{"watch"});
    show(SettingsPage::shortcuts);
    host.shortcuts().beginRecording(CaptureAction::quickSave);
    window->close();
    // Closing the window both stops the watching and ends a recording in progress, which would
    // otherwise go on waiting for keys with no window to show it.
    EXPECT_EQ(host.calls, (QStringList{"watch", "unwatch"}));
    EXPECT_FALSE(host.shortcuts().recording());
}

TEST_F(SettingsWindowTest, TheSidebarFollowsThePinsAndReachesTheApp)
{
    host.pins = 2;
    // The count lives in the host, and this signal is what tells the open window to read it again.
    emit controller.pinsChanged();
    EXPECT_TRUE(window->clearPinsButton()->isVisibleTo(window));
    EXPECT_EQ(window->clearPinsButton()->text(), L("清除全部钉图（%ld）", 2));
    window->clearPinsButton()->click();
    window->findChild<QPushButton *>("about")->click();
    window->findChild<QPushButton *>("quit")->click();
    // The sidebar buttons only pass the request to the host, once per click and in the order
    // clicked.
    EXPECT_EQ(host.calls, (QStringList{"watch", "clearPins", "showAbout", "requestQuit"}));
}

// Old captures in the history before the app starts: a shorter period first asks, counting the
// captures it would delete; cancelling changes nothing, confirming deletes them.
TEST(SettingsHistoryPeriod, AShorterPeriodAsksWithTheExpiredCount)
{
    using namespace std::chrono;
    PrivateXdg xdg{PrivateXdg::thisProcess};
    const QString folder = QDir(xdg.data()).filePath("Mirvelta/History");
    ASSERT_TRUE(QDir().mkpath(folder));
    const auto now = system_clock::now();
    QList<HistoryEntry> entries;
    // With one day kept, the hour-old capture is recent enough and the starred one is exempt, so
    // two of the four expire. That is the 2 in the question, and the 2 entries left after
    // confirming.
    const std::pair<system_clock::duration, bool> seeded[] = {
        {hours(1), false}, {days(3), false}, {days(3), false}, {days(3), true}}; // age, starred
    for (const auto &[age, starred] : seeded) {
        HistoryEntry e;
        e.id = QUuid::createUuid();
        e.date = HistoryEntry::referenceSeconds(now - age);
        e.pixelWidth = 4;
        e.pixelHeight = 3;
        e.starred = starred;
        QImage image(4, 3, QImage::Format_ARGB32);
        image.fill(Qt::darkCyan);
        // The picture's file name is the entry's id in canonical form, which ties it to its record
        // in the index.
        ASSERT_TRUE(image.save(QDir(folder).filePath(HistoryId::canonical(e.id) + ".png")));
        entries << e;
    }
    // Pictures and index must both be on disk before the AppController is built, because it
    // already holds the four entries when it is first asked.
    QFile index(QDir(folder).filePath("index.json"));
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    index.write(HistoryIndex::encode(entries));
    index.close();

    QString asked, answer, message;
    AppController::Options options;
    // Answers each alert by clicking the button whose text equals answer. The variables are
    // captured by reference, so a test sets answer before it triggers the question.
    options.onAlertShown = [&](QMessageBox &alert) {
        asked = alert.informativeText();
        message = alert.text();
        for (QAbstractButton *button : alert.buttons())
            if (button->text() == answer)
                button->click();
    };
    AppController controller(std::move(options));
    ASSERT_EQ(controller.history().entries().size(), 4);
    controller.showSettings();
    controller.settingsWindow().setSettingsPage(int(SettingsPage::general));
    auto *days = controller.settingsWindow().window()->pageWidget()->findChild<QComboBox *>("historyDays");
    ASSERT_NE(days, nullptr);
    const auto choose = [&](int count) {
        const int index = days->findData(count);
        days->setCurrentIndex(index);
        emit days->activated(index);
        // modalDepth is also 0 before the alert has opened, so the wait needs asked to be filled
        // as well.
        ASSERT_TRUE(QTest::qWaitFor([&] { return controller.modalDepth() == 0 && !asked.isEmpty(); }, 5000));
        QCoreApplication::processEvents();
    };

    answer = L("取消");
    // An ASSERT inside the lambda leaves only the lambda; this wrapper makes it end the test.
    ASSERT_NO_FATAL_FAILURE(choose(1));
    EXPECT_EQ(message, L("删除 %ld 张更早的截图？", 2));
    EXPECT_EQ(asked, L("保留时间改为「%@」后，更早的截图会立即删除（收藏的除外），无法恢复。", L("%ld 天", 1)));
    EXPECT_EQ(controller.settings().historyDays(), 7);
    // The combo box already stood at 1 when the question came, so cancelling has to put it back to
    // 7 as well as leave the setting alone.
    EXPECT_EQ(days->currentData().toInt(), 7);
    EXPECT_EQ(controller.history().entries().size(), 4);

    // Without this the text of the first question would satisfy the wait in choose before the
    // second had been asked.
    asked.clear();
    answer = L("删除并修改");
    ASSERT_NO_FATAL_FAILURE(choose(1));
    EXPECT_EQ(controller.settings().historyDays(), 1);
    EXPECT_EQ(days->currentData().toInt(), 1);
    EXPECT_EQ(controller.history().entries().size(), 2);

    // Clearing from the settings counts every capture, starred ones too, and closes an open
    // browser before anything is deleted.
    controller.historyActions().showHistory();
    ASSERT_TRUE(controller.historyActions().isOpen());
    // A QPointer turns null when the browser is deleted, so a browser already gone counts as
    // closed below.
    QPointer<HistoryBrowser> browser = controller.historyActions().browser();
    // Stays empty until the history is first seen empty and is then set once. The final comparison
    // with true therefore also fails if the history was never cleared.
    std::optional<bool> closedBeforeClearing;
    QObject::connect(&controller.history(), &HistoryStore::entriesChanged, [&] {
        if (controller.history().entries().isEmpty() && !closedBeforeClearing)
            closedBeforeClearing = !browser || browser->isClosed();
    });
    asked.clear();
    answer = L("清空");
    controller.settingsWindow().clearHistory();
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller.modalDepth() == 0 && !asked.isEmpty(); }, 5000));
    EXPECT_EQ(message, L("清空全部 %ld 张截图历史？", 2));
    EXPECT_EQ(asked, L("收藏的截图也会删除，无法恢复。"));
    EXPECT_TRUE(controller.history().entries().isEmpty());
    EXPECT_EQ(closedBeforeClearing, true);
    EXPECT_FALSE(controller.historyActions().isOpen());
    // The writes must end before xdg, declared first and so destroyed last, goes out of scope.
    controller.history().waitForPendingWrites(QDeadlineTimer(5000));
}

// The command-line page's install button over a private home: what is at the link's path decides
// whether the user is asked, and the answer whether another program's command is replaced.
TEST(SettingsCommandLine, InstallAsksBeforeReplacingAnotherProgramsCommand)
{
    PrivateXdg xdg{PrivateXdg::thisProcess};
    // The helpers share one signature so that the table can hold any of them; those that need no
    // destination ignore it.
    const auto link = [](const QString &destination, const QString &at) {
        ASSERT_EQ(::symlink(QFile::encodeName(destination).constData(), QFile::encodeName(at).constData()), 0);
    };
    const auto file = [](const QString &, const QString &at) {
        QFile f(at);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    };
    const auto folder = [](const QString &, const QString &at) { ASSERT_TRUE(QDir().mkpath(at)); };
    const auto nothing = [](const QString &, const QString &) {};
    // The tool's real path is known only once a case has built its controller, so the table holds
    // this marker and the loop puts toolPath() in its place.
    const QString toolName = "<tool>";
    // Only a command that belongs to something else raises the question. A link that is already
    // right is reported as such, and a folder can't be replaced at all, so its alert only informs
    // and the folder stays.
    const struct {
        const char *name;
        std::function<void(const QString &destination, const QString &at)> arrange;
        QString destination; // <tool>: this app's tool
        QString alert; // the alert's message; empty: none
        QString answer;
        bool linkedAfter;
        QString toast; // empty: none
    } cases[] = {
        {"nothing there", nothing, {}, {}, {}, true, L("命令行工具已安装")},
        {"already right", link, toolName, {}, {}, true, "已经安装好"},
        {"another program's file, cancelled", file, {}, L("已经有一个 mirvelta 命令"), L("取消"), false, {}},
        {"another program's link, replaced", link, "/usr/bin/env", L("已经有一个 mirvelta 命令"), L("替换"), true,
         L("命令行工具已安装")},
        {"a folder", folder, {}, L("无法安装命令行工具"), L("好"), false, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir home;
        // Set before the controller is built, so each case looks for the command under its own
        // empty home.
        const ScopedEnv homeEnv("HOME", home.path());
        QString asked;
        AppController::Options options;
        options.onAlertShown = [&](QMessageBox &alert) {
            asked = alert.text();
            for (QAbstractButton *button : alert.buttons())
                if (button->text() == c.answer)
                    button->click();
        };
        AppController controller(std::move(options));
        const CommandTool &tool = controller.commandTool();
        // Neither symlink nor opening a file creates missing parent folders, so the link's folder
        // is made first.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(tool.linkPath()).path()));
        c.arrange(c.destination == toolName ? tool.toolPath() : c.destination, tool.linkPath());
        // The install button is disabled until commands are allowed, and a click on a disabled
        // button does nothing.
        controller.settings().setAllowsCommands(true);
        controller.showSettings();
        controller.settingsWindow().setSettingsPage(int(SettingsPage::commands));
        QCoreApplication::processEvents();
        auto *install = controller.settingsWindow().window()->pageWidget()->findChild<QPushButton *>("installTool");
        ASSERT_NE(install, nullptr);
        install->click();
        // In the cases without an alert both texts are empty and this returns at once; the short
        // wait after it gives the installation, or an unexpected alert, time to happen.
        EXPECT_TRUE(QTest::qWaitFor([&] { return asked == c.alert; }, 2000)) << asked.toStdString();
        QTest::qWait(50);
        EXPECT_EQ(tool.isInstalled(), c.linkedAfter);
        // Looks at the link itself, besides the tool's own answer.
        EXPECT_EQ(CommandToolLink::pointsAt(tool.linkPath(), tool.toolPath()), c.linkedAfter);
        // The toast has no panel until something is shown, so null here counts as no toast.
        const auto *shown = controller.toast().panel() ? controller.toast().panel()->findChild<QLabel *>("toastText")
                                                       : nullptr;
        if (c.toast.isEmpty())
            EXPECT_TRUE(shown == nullptr || !shown->isVisible());
        else
            EXPECT_TRUE(shown && shown->text().contains(c.toast)) << (shown ? shown->text().toStdString() : "none");
        // Covers the cancelled file and the folder: refusing or failing to install must leave what
        // was at the path.
        if (c.linkedAfter == false && c.destination.isEmpty())
            EXPECT_TRUE(QFileInfo::exists(tool.linkPath())) << "what was there is gone";
    }
}
