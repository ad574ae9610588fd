/*
 * Provides three thread pools, each created on first use, and waits for them at quit under one
 * shared deadline. The deadline is stored for other code to read.
 */
#include "Shell/WorkPools.h"

#include "Logging/Logging.h"

#include <algorithm>
#include <limits>
#include <QThread>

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
    // A single thread, so output tasks never overlap.
    static QThreadPool *pool = makePool("app.mirvelta.output", 1);
    return *pool;
}

namespace {
QDeadlineTimer quitDeadline(QDeadlineTimer::Forever); // GUI thread
} // namespace

QDeadlineTimer shutDownDeadline() { return quitDeadline; }

bool shutDown(QDeadlineTimer deadline)
{
    // Stored before the waiting starts, so work that asks during the wait sees this deadline and
    // not the initial Forever.
    quitDeadline = deadline;
    bool finished = true;
    for (QThreadPool *pool : {&capture(), &encoding(), &output()}) {
        // Read again for each pool because they share the time: of 5000 ms, a first pool that
        // takes 3000 leaves 2000 for the next.
        const qint64 left = deadline.remainingTime(); // -1: no deadline
        if (!pool->waitForDone(int(std::min<qint64>(left, std::numeric_limits<int>::max())))) {
            qCWarning(lcShell) << pool->objectName() << "still works at quit; left to the process's exit";
            finished = false;
        }
    }
    return finished;
}

} // namespace WorkPools
