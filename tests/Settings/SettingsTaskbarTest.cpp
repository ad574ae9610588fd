// The taskbar switch on the real X server: the open settings window leaves and rejoins the
// taskbar as soon as the switch turns, as the window manager records it.
#include "../TrayDriver.h"
#include "Settings/SettingsController.h"
#include "Settings/SettingsPage.h"
#include "Settings/SettingsWindow.h"
#include "Settings/SwitchButton.h"
#include "Shell/AppController.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>
#include <QTest>

TEST(SettingsTaskbar, TheSwitchListsAndUnlistsTheOpenWindowAtOnce)
{
    PrivateXdg xdg{PrivateXdg::thisProcess};
    AppController controller;
    controller.showSettings();
    controller.settingsWindow().setSettingsPage(int(SettingsPage::general));
    SettingsWindow *window = controller.settingsWindow().window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    auto *toggle = window->pageWidget()->findChild<SwitchButton *>("showsDockIcon");
    ASSERT_NE(toggle, nullptr);
    ASSERT_TRUE(toggle->isChecked());
    const QString id = QString::number(window->winId());
    const auto skipsTaskbar = [&] {
        return TrayDriver::run("xprop", {"-id", id, "_NET_WM_STATE"}).contains("_NET_WM_STATE_SKIP_TASKBAR");
    };
    EXPECT_FALSE(skipsTaskbar());
    for (bool listed : {false, true}) {
        toggle->click();
        EXPECT_EQ(controller.settings().showsDockIcon(), listed);
        EXPECT_TRUE(QTest::qWaitFor([&] { return skipsTaskbar() != listed; }, 5000)) << listed;
    }
}
