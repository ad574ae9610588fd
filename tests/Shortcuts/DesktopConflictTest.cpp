// Under openbox on the private X server: the window manager's own keys, found by a trial grab
// and named from its configuration.
#include "OtherClients.h"
#include "Shortcuts/ShortcutConflictCheck.h"
#include "Shortcuts/ShortcutStore.h"

#include "DesktopShortcutFiles.h"
#include "Localization/Localization.h"
#include "X11HotKeys.h"
#include "X11Keyboard.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <xkbcommon/xkbcommon-keysyms.h>

TEST(DesktopConflicts, OpenboxsOwnKeysAreNamed)
{
    X11Keyboard keyboard;
    ASSERT_TRUE(keyboard.connection());
    X11HotKeys hotKeys(keyboard);
    QTemporaryDir dir;
    QSettings settings(dir.filePath("prefs.ini"), QSettings::IniFormat);
    ShortcutMap shortcuts;
    // Fills in every action first, because the lookup passed to the check dereferences constFind()
    // without testing for a missing entry.
    for (const CaptureAction action : CaptureAction::allCases())
        shortcuts.insert(action, ShortcutStore::defaultShortcut(action));
    // Alt+F4 is expected to be held by openbox, whose configuration binds it to closing a window.
    shortcuts.insert(CaptureAction::quickSave, Shortcut(XKB_KEY_F4, Qt::AltModifier));
    shortcuts.insert(CaptureAction::quickPin, Shortcut(XKB_KEY_s, Qt::ControlModifier | Qt::AltModifier));
    // A second client holds Ctrl+Alt+S, the combination given to quickPin. Openbox's configuration
    // does not explain that grab, so its notice can only speak of another program.
    ForeignGrab helper(KEY_S, XCB_MOD_MASK_CONTROL | keyboard.mask(X11Keyboard::alt));

    ShortcutConflictCheck check(
        settings, hotKeys, [&](CaptureAction a) { return *shortcuts.constFind(a); },
        ShortcutConflictCheck::appDesktopNames());
    QSignalSpy changed(&check, &ShortcutConflictCheck::changed);
    // The notices are read only after the changed signal, which may take up to ten seconds to
    // come.
    check.refresh();
    ASSERT_TRUE(changed.wait(10000));
    ASSERT_TRUE(check.notice(CaptureAction::quickSave));
    // Expects both the program and its action in the text; the notice for quickPin below has the
    // general wording instead.
    EXPECT_EQ(check.notice(CaptureAction::quickSave)->summary, L("与 %@ 冲突", L("%@「%@」", QStringLiteral("Openbox"), L("关闭窗口"))));
    ASSERT_TRUE(check.notice(CaptureAction::quickPin));
    EXPECT_EQ(check.notice(CaptureAction::quickPin)->summary, L("与 %@ 冲突", L("其他程序的全局快捷键")));
}
