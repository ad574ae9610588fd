/*
 * Checks which windows a TaskbarPresence reports to its callback, and with what value. The
 * callback writes each report into a map, so a window missing from the map was never reported,
 * which is different from one reported as false. The test opens windows with the switch on, then
 * flips the setting while they are open, then opens one with it off.
 */
#include "Settings/AppSettings.h"
#include "Settings/Settings.h"
#include "Shell/TaskbarPresence.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>
#include <QDialog>
#include <QMap>
#include <QTemporaryDir>
#include <QWidget>

TEST(TaskbarPresence, OnlyTitledWindowsAtTheNormalLevelFollowTheSwitch)
{
    QTemporaryDir config;
    ScopedEnv configHome("XDG_CONFIG_HOME", config.path());
    const auto store = Settings::open();
    AppSettings settings(*store);
    // Declared before the presence because the callback holds it by reference and so must not
    // outlive it.
    QMap<QWidget *, bool> listed;
    TaskbarPresence presence(settings, [&](QWidget *w, bool on) { listed[w] = on; });

    struct Case {
        const char *name;
        Qt::WindowFlags flags;
        bool ordinary;
    } cases[] = {
        {"window", Qt::Window, true},
        {"dialog", Qt::Dialog, true},
        {"panel", Qt::Tool, false},
        {"popup", Qt::Popup, false},
        {"untitled", Qt::Window | Qt::FramelessWindowHint, false},
        {"above the normal level", Qt::Window | Qt::WindowStaysOnTopHint, false},
    };
    // Keeps all six windows open past the loop, for the switch to act on below.
    std::vector<std::unique_ptr<QWidget>> windows;
    for (const Case &c : cases) {
        windows.push_back(std::make_unique<QWidget>(nullptr, c.flags));
        windows.back()->show();
        EXPECT_EQ(listed.contains(windows.back().get()), c.ordinary) << c.name;
        if (c.ordinary)
            EXPECT_TRUE(listed[windows.back().get()]) << c.name;
    }

    // Turning the switch off takes every open ordinary window out at once, and back in again.
    for (const bool on : {false, true}) {
        // Emptied first, so the size of 2 counts only reports made by this change: the window and
        // dialog rows.
        listed.clear();
        settings.setShowsDockIcon(on);
        EXPECT_EQ(listed.size(), 2);
        for (bool value : listed)
            EXPECT_EQ(value, on);
    }
    // A window opened while the switch is off comes out of the taskbar as it shows.
    settings.setShowsDockIcon(false);
    QWidget late;
    late.show();
    ASSERT_TRUE(listed.contains(&late));
    EXPECT_FALSE(listed[&late]);
}
