/*
 * Holds three process-wide thread pools, each made on first use, and the two steps that bound a
 * quit. shutDown() records the deadline and waits for the pools in turn. endProcessBy() then sets
 * a detached thread to end the process if the rest of the exit takes longer than what is left.
 */
#include "Common/WorkPools.h"

#include "Files/TemporaryRecord.h"
#include "Logging/Logging.h"
#include "Threads/BoundedWait.h"

#include <algorithm>
#include <chrono>
#include <QThread>
#include <thread>
#include <unistd.h>

namespace {

// Never deleted: a pool's destructor would wait for work stuck past the quit deadline.
QThreadPool *makePool(const char *name, int threads)
{
    auto *pool = new QThreadPool;
    pool->setObjectName(QLatin1String(name));
    pool->setMaxThreadCount(threads);
    return pool;
}

} // namespace

namespace WorkPools {

QThreadPool &capture()
{
    static QThreadPool *pool = makePool("app.mirvelta.capture", 4);
    return *pool;
}

QThreadPool &encoding()
{
    static QThreadPool *pool = makePool("app.mirvelta.encoding", std::max(2, QThread::idealThreadCount()));
    return *pool;
}

QThreadPool &output()
{
    // With a single thread, a write starts only after the one before it has finished.
    static QThreadPool *pool = makePool("app.mirvelta.output", 1);
    return *pool;
}

namespace {
QDeadlineTimer quitDeadline(QDeadlineTimer::Forever); // GUI thread
} // namespace

QDeadlineTimer shutDownDeadline() { return quitDeadline; }

void endProcessBy(QDeadlineTimer deadline, int code, std::function<void(int)> end)
{
    if (deadline.isForever())
        return;
    // An expired deadline has 0 ms left, so the floor applies: 30 becomes 100, while 2000 stays
    // 2000.
    const auto left = std::chrono::milliseconds(std::max<qint64>(deadline.remainingTime(), 100));
    // Detached, so the exit does not wait for this thread; if the process ends sooner, the thread
    // ends with it.
    std::thread([left, code, end = std::move(end)] {
        std::this_thread::sleep_for(left);
        // Qt's logging may already be torn down by the exit this cuts short.
        static const char said[] = "mirvelta.shell: work still runs past the quit deadline; ending the process\n";
        [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, said, sizeof said - 1);
        if (TemporaryRecord *record = TemporaryRecord::shared())
            record->removeRunning();
        if (end)
            end(code);
        else
            ::_exit(code);
    }).detach();
}

bool shutDown(QDeadlineTimer deadline)
{
    quitDeadline = deadline;
    bool finished = true;
    for (QThreadPool *pool : {&capture(), &encoding(), &output()}) {
        // One deadline covers all three waits: time spent on the capture pool is gone for the
        // other two.
        if (!pool->waitForDone(BoundedWait::msecsLeft(deadline))) {
            qCWarning(lcShell) << pool->objectName() << "still works at quit; left to the process's exit";
            finished = false;
        }
    }
    return finished;
}

} // namespace WorkPools
