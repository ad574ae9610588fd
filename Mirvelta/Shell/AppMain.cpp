#include "Shell/AppMain.h"

#include "Common/AppIcon.h"
#include "Common/WorkPools.h"
#include "Files/FileToolkit.h"
#include "Files/TemporaryRecord.h"
#include "Glass/WheelRule.h"
#include "History/HistoryTextWorker.h"
#include "Localization/Localization.h"
#include "Logging/Logging.h"
#include "Recording/RecordingsFolder.h"
#include "Shell/AppController.h"
#include "Shell/LegacyMigration.h"
#include "Shell/SingleInstance.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <QApplication>
#include <QImageReader>
#include <QSocketNotifier>
#include <QTimer>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

void onTerminationSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &byte, 1);
}

// SIGTERM, SIGINT and SIGHUP (the terminal or session went away, a logout, a shutdown) reach the
// event loop through a pipe, then take the app's one quit path. Nobody confirmed that quit: a
// recording is finished and kept, as are those waiting unexported in their editors.
void routeTerminationSignals(AppController *controller)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) {
        qCWarning(lcShell) << "SIGTERM, SIGINT and SIGHUP will end the app without its quit steps:" << strerror(errno);
        return;
    }
    auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, controller);
    QObject::connect(notifier, &QSocketNotifier::activated, controller, [controller] {
        char byte;
        if (::read(signalPipe[0], &byte, 1) != 1)
            qCWarning(lcShell) << "could not read the signal byte:" << strerror(errno);
        controller->quitWithoutAsking(AppController::UnfinishedRecordings::keep);
    });
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        if (::sigaction(signal, &action, nullptr) != 0)
            qCWarning(lcShell) << "could not route signal" << signal << "to the quit path:" << strerror(errno);
    }
}

} // namespace

int runMirvelta(int argc, char **argv)
{
    if (argc >= 2 && std::strcmp(argv[1], HistoryTextWorker::argument) == 0) {
        QCoreApplication worker(argc, argv);
        worker.setApplicationName(QStringLiteral("Mirvelta"));
        return HistoryTextWorker::serve();
    }
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Mirvelta"));
    app.setApplicationVersion(QStringLiteral(MIRVELTA_VERSION));
    app.setWindowIcon(AppIcon::icon());
    // Taskbars match the app's windows to its menu entry, and so to the same icon.
    app.setDesktopFileName(QLatin1String(AppIcon::themeName));
    app.setQuitOnLastWindowClosed(false);
    WheelRule::install(app);
    // Stitched and stored captures can be far larger than Qt's default reading limit (in MiB).
    QImageReader::setAllocationLimit(2048);
    // A second launch brings the running app forward instead of starting another.
    SingleInstance instance;
    const SingleInstance::Role role = instance.claim();
    if (role == SingleInstance::Role::handedOver)
        return 0;
    // Before anything reads the settings or the history, so migrated values are the ones read.
    LegacyMigration::run();
    AppLanguage::install();

    // Temporaries in the user's folders are recorded while they are written; those an earlier
    // process left behind go now. Never deleted: workers left running at exit still use it.
    TemporaryRecord::setShared(new TemporaryRecord(FileToolkit::stateFolder() + QStringLiteral("/temporaries")));
    // Raw recordings an earlier run left unfinished, listed before any recording can start; only
    // while this run holds the lock, so a running one's recording is never touched.
    const QStringList leftRecordings =
        RecordingsFolder::leftovers(RecordingsFolder::path(), role == SingleInstance::Role::first);

    // Lives until the event loop ends; its windows go before the application object does.
    AppController controllerObject;
    AppController *controller = &controllerObject;
    routeTerminationSignals(controller);
    QObject::connect(&instance, &SingleInstance::reopenRequested, controller,
                     &AppController::applicationShouldHandleReopen);
    const QStringList arguments = app.arguments();
    QTimer::singleShot(0, controller, [controller, arguments, leftRecordings] {
        controller->applicationDidFinishLaunching(arguments);
        controller->offerLeftRecordings(leftRecordings);
    });
    const int code = app.exec();
    // Saves the quit cut off leave no temporary behind.
    TemporaryRecord::shared()->removeRunning();
    WorkPools::endProcessBy(WorkPools::shutDownDeadline(), code);
    return code;
}
