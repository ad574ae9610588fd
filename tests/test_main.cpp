// One main for every test executable: a QApplication exists for the tests that need widgets,
// fonts or the clipboard; pure tests simply ignore it.
#include "TestEnvironment.h"

#include <csignal>
#include <cstring>
#include <execinfo.h>
#include <gtest/gtest.h>
#include <memory>
#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QThreadPool>
#include <unistd.h>

namespace {

// A test that crashes on a loaded machine once in a while leaves nothing but "SegFault" in the
// suite's output: the stack of the crashing thread goes to stderr before the default action.
void printStackAndDie(int signal)
{
    const char header[] = "\n*** test crashed; stack of the crashing thread:\n";
    (void)!write(STDERR_FILENO, header, sizeof header - 1);
    void *frames[64];
    backtrace_symbols_fd(frames, backtrace(frames, 64), STDERR_FILENO);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void printStacksOfCrashes()
{
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    // Loaded before any crash: backtrace() would otherwise load libgcc in the handler.
    void *warm[1];
    backtrace(warm, 1);
    for (const int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        std::signal(signal, printStackAndDie);
#endif
}

// Counts the results that background work hands to the GUI thread.
class HandOvers : public QObject {
public:
    int seen = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MetaCall)
            ++seen;
        return false;
    }
};

// The last test's background work may still be handing results to the GUI thread. The
// application's destructor deletes such a hand-over undelivered, and Qt deadlocks or crashes when
// the continuation it holds wakes the next one, so they are delivered here while any keep coming.
void deliverLeftovers(QApplication &app)
{
    HandOvers handOvers;
    app.installEventFilter(&handOvers);
    const QDeadlineTimer limit(5000);
    QElapsedTimer quiet;
    quiet.start();
    int seen = -1;
    while (!limit.hasExpired() && quiet.elapsed() < 50) {
        // Work on Qt's own pool would otherwise end inside the application's destructor, which
        // waits for it, and hand its results to what is being torn down.
        QThreadPool::globalInstance()->waitForDone(10);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10); // posted events too
        if (handOvers.seen != seen || QThreadPool::globalInstance()->activeThreadCount() > 0) {
            seen = handOvers.seen;
            quiet.restart();
        }
    }
    app.removeEventFilter(&handOvers);
}

} // namespace

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    printStacksOfCrashes();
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
    const int result = RUN_ALL_TESTS();
    deliverLeftovers(app);
    return result;
}
