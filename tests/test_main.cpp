// One main for every test executable: a QApplication exists for the tests that need widgets,
// fonts or the clipboard; pure tests simply ignore it.
#include "TestEnvironment.h"

#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <QApplication>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Whoever runs the tests and however, every test and every app it starts has a home and XDG
    // folders of its own: nothing reaches the user's settings, history or sockets.
    const PrivateXdg user(PrivateXdg::thisProcess);
    const ScopedEnv home("HOME", user.home());
    // The app run from the build folder would ask to be installed, and the question would cover
    // the screen and hold the input of every road test.
    const ScopedEnv noInstallOffer("MIRVELTA_NO_INSTALL_OFFER", "1");
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
