/*
 * Builds the status menu in two stages: build() turns a snapshot of the app's state into plain
 * rows, and toMenu() turns such rows into Qt menus. Rows name their action as a value, and a
 * single trigger callback receives it with the capture action it concerns. Which rows are enabled
 * is settled in one pass after the list is complete, so build() can mark a row as unavailable by
 * giving it no action. The recent-captures submenu is left to a callback that fills it.
 */
#include "Shell/StatusMenu.h"

#include "Common/Symbols.h"
#include "Localization/Localization.h"
#include "Shell/MenuAltKey.h"

#include <algorithm>
#include <QMenu>

int StatusMenuState::pinCount() const
{
    int n = 0;
    for (int c : pinsPerScreen)
        n += c;
    return n;
}

namespace StatusMenu {

namespace {

MenuRow separator()
{
    MenuRow r;
    r.separator = true;
    return r;
}

MenuRow item(QString title, MenuAction action, std::optional<CaptureAction> tag = std::nullopt)
{
    MenuRow r;
    r.title = std::move(title);
    r.action = action;
    r.tag = tag;
    return r;
}

// A row without an action is a plain label unless it opens a submenu.
void settle(MenuRow &row, bool canArrange)
{
    // Children are settled even when their parent is disabled, so every level follows the same
    // rules.
    for (MenuRow &child : row.children)
        settle(child, canArrange);
    if (row.separator)
        return;
    if (row.action == MenuAction::none) {
        // A submenu row has no action by nature, so it keeps the enabled state build() gave it.
        if (!row.hasSubmenu())
            row.enabled = false;
        return;
    }
    if (row.action == MenuAction::arrangeAllPinsAcross || row.action == MenuAction::arrangeAllPinsDown)
        row.enabled = row.enabled && canArrange;
}

} // namespace

QList<MenuRow> build(const StatusMenuState &s)
{
    const bool recording = s.recordingPhase.has_value();
    QList<MenuRow> rows;

    if (recording) {
        MenuRow r;
        switch (*s.recordingPhase) {
        case RecordingPhase::ready:
            r = item(L("开始录屏"), MenuAction::stopFromMenu);
            r.symbol = QStringLiteral("circle-dot");
            break;
        case RecordingPhase::starting:
            r = item(L("取消录屏"), MenuAction::stopFromMenu);
            r.symbol = QStringLiteral("circle-x");
            break;
        case RecordingPhase::recording:
            r = item(L("停止录屏"), MenuAction::stopFromMenu);
            r.symbol = QStringLiteral("circle-stop");
            break;
        case RecordingPhase::stopping:
            // Without an action the row becomes a disabled label: a recording being finished can
            // no longer be stopped.
            r = item(L("正在完成录屏…"), MenuAction::none);
            r.symbol = QStringLiteral("circle-stop");
            break;
        }
        rows << r << separator();
    }

    for (CaptureAction a : CaptureAction::allCases()) {
        // History gets a row of its own further down, with a symbol and a different action.
        if (a.showsHistory())
            continue;
        if (a == CaptureAction::scrollCopy || a == CaptureAction::record)
            rows << separator();
        // While recording, the capture rows stay in place but lose their action, which settle()
        // turns into disabled. The tag is kept either way.
        MenuRow r = item(a.menuTitle(), recording ? MenuAction::none : MenuAction::fromMenu, a);
        if (s.shortcutText)
            r.shortcut = s.shortcutText(a);
        rows << r;
    }

    MenuRow full = item(L("截取整屏"), MenuAction::none);
    for (CaptureAction a : {CaptureAction::quickCopy, CaptureAction::quickSave, CaptureAction::record}) {
        if (a == CaptureAction::record)
            full.children << separator();
        full.children << item(a.records() ? L("录制整个屏幕") : a.outputTitle(),
                              recording ? MenuAction::none : MenuAction::fullScreenFromMenu, a);
    }
    // Set by hand because settle() leaves submenu rows alone; its children are disabled through
    // their missing actions.
    full.enabled = !recording;
    rows << full << separator();

    MenuRow historyRow = item(L("截图历史"), recording ? MenuAction::none : MenuAction::showHistoryFromMenu);
    historyRow.symbol = QStringLiteral("history");
    historyRow.enabled = !recording;
    if (s.shortcutText)
        historyRow.shortcut = s.shortcutText(CaptureAction::history);
    rows << historyRow;

    MenuRow recent = item(L("最近截图"), MenuAction::none);
    recent.recentCaptures = true;
    rows << recent;

    const int pins = s.pinCount();
    if (pins > 0) {
        rows << separator();
        // One pin leaves nothing to arrange, so the submenu needs at least two in total, on
        // whatever screens.
        if (pins > 1) {
            MenuRow arrange = item(L("整理钉图"), MenuAction::none);
            arrange.children << item(L("横向排列"), MenuAction::arrangeAllPinsAcross)
                             << item(L("纵向排列"), MenuAction::arrangeAllPinsDown);
            rows << arrange;
        }
        rows << item(L("清除全部钉图（%ld）", pins), MenuAction::closeAllPins);
    }

    rows << separator();
    MenuRow settings = item(L("设置…"), MenuAction::showSettings);
    settings.shortcut = QStringLiteral("Ctrl+,");
    rows << settings;
    if (s.updatesAvailable)
        rows << item(L("检查更新…"), MenuAction::checkForUpdates);
    MenuRow quit = item(L("退出 Mirvelta"), MenuAction::terminate);
    quit.shortcut = QStringLiteral("Ctrl+Q");
    rows << quit;

    // Arranging needs two pins on the same screen. Counts of 1 and 1 show the submenu with both of
    // its rows disabled, while 2 and 0 enable them.
    const bool canArrange = std::ranges::any_of(s.pinsPerScreen, [](int n) { return n >= 2; });
    for (MenuRow &r : rows)
        settle(r, canArrange);
    return rows;
}

// Assigns each pin to the screen holding its centre and returns one count per screen, in the order
// of `screens`. A centre on no screen counts for `mainScreen`.
QList<int> pinsPerScreen(const QList<QRectF> &pinFrames, const QList<QRectF> &screens, qsizetype mainScreen)
{
    QList<int> counts(screens.size(), 0);
    for (const QRectF &pin : pinFrames) {
        const QPointF c = pin.center();
        qsizetype index = mainScreen;
        for (qsizetype i = 0; i < screens.size(); ++i) {
            const QRectF &f = screens[i];
            // Shared edges belong to one screen alone. With screens side by side meeting at x =
            // 1920, a centre at 1920 is on the right one; with screens stacked at y = 1080, a
            // centre at 1080 is on the upper one.
            if (c.x() >= f.left() && c.x() < f.right() && c.y() > f.top() && c.y() <= f.bottom()) {
                index = i;
                break;
            }
        }
        // Drops the pin when the fallback index is itself out of range, such as -1 or any index
        // with no screens.
        if (index >= 0 && index < counts.size())
            ++counts[index];
    }
    return counts;
}

// A recording keeps the menu usable, since the row that stops it is there; other sessions block
// it.
bool mainMenuEnabled(ActiveSession::Kind session)
{
    return session == ActiveSession::idle || session == ActiveSession::recording;
}

namespace {

void fill(QMenu *menu, const QList<MenuRow> &rows,
          const std::function<void(MenuAction, std::optional<CaptureAction>)> &trigger,
          const std::function<void(QMenu *)> &recent)
{
    for (const MenuRow &row : rows) {
        if (row.separator) {
            menu->addSeparator();
            continue;
        }
        if (row.hasSubmenu()) {
            QMenu *sub = menu->addMenu(row.title);
            // The filter watches a single menu, so each submenu needs its own.
            MenuAltKey::install(sub);
            if (!row.symbol.isEmpty())
                sub->setIcon(Symbols::icon(row.symbol));
            sub->setEnabled(row.enabled);
            // The callback gets the submenu itself and may hook into its opening. Without a
            // callback the submenu stays empty.
            if (row.recentCaptures && recent)
                recent(sub);
            fill(sub, row.children, trigger, recent);
            continue;
        }
        QAction *action = menu->addAction(row.title);
        if (!row.symbol.isEmpty())
            action->setIcon(Symbols::icon(row.symbol));
        if (!row.shortcut.isEmpty())
            action->setShortcut(QKeySequence(row.shortcut));
        action->setShortcutVisibleInContextMenu(true);
        action->setEnabled(row.enabled);
        const MenuAction what = row.action;
        const auto tag = row.tag;
        // Captures copies, because `rows` and the caller's callback may be gone by the time the
        // row is chosen. The connection ends with the menu.
        QObject::connect(action, &QAction::triggered, menu, [trigger, what, tag] { trigger(what, tag); });
    }
}

} // namespace

QMenu *toMenu(const QList<MenuRow> &rows, const std::function<void(MenuAction, std::optional<CaptureAction>)> &trigger,
              const std::function<void(QMenu *)> &recent)
{
    // Created without a parent, so the caller takes ownership; StatusItem::setMenu() does so.
    auto *menu = new QMenu;
    MenuAltKey::install(menu);
    fill(menu, rows, trigger, recent);
    return menu;
}

} // namespace StatusMenu
