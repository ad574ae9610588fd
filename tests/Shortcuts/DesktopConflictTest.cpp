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
#include <QSignalSpy>
#include <QTemporaryDir>

TEST(DesktopConflicts, OpenboxsOwnKeysAreNamed)
{
    X11Keyboard keyboard;
    ASSERT_TRUE(keyboard.connection());
    X11HotKeys hotKeys(keyboard);
    QTemporaryDir dir;
    QSettings settings(dir.filePath("prefs.ini"), QSettings::IniFormat);
    constexpr quint32 f4 = 118, keyS = 1;
    ShortcutMap shortcuts;
    for (const CaptureAction action : CaptureAction::allCases())
        shortcuts.insert(action, ShortcutStore::defaultShortcut(action));
    shortcuts.insert(CaptureAction::quickSave, Shortcut(f4, KeyCodeMap::option, "F4"));
    shortcuts.insert(CaptureAction::quickPin, Shortcut(keyS, KeyCodeMap::command | KeyCodeMap::option, "S"));
    ForeignGrab helper(keyS, XCB_MOD_MASK_CONTROL | keyboard.mask(X11Keyboard::alt));

    ShortcutConflictCheck check(
        settings, hotKeys, [&](CaptureAction a) { return *shortcuts.constFind(a); },
        ShortcutConflictCheck::appDesktopNames());
    QSignalSpy changed(&check, &ShortcutConflictCheck::changed);
    check.refresh();
    ASSERT_TRUE(changed.wait(10000));
    ASSERT_TRUE(check.notice(CaptureAction::quickSave));
    EXPECT_EQ(check.notice(CaptureAction::quickSave)->summary, L("与 %@ 冲突", L("%@「%@」", QStringLiteral("Openbox"), L("关闭窗口"))));
    ASSERT_TRUE(check.notice(CaptureAction::quickPin));
    EXPECT_EQ(check.notice(CaptureAction::quickPin)->summary, L("与 %@ 冲突", L("其他程序的全局快捷键")));
}
