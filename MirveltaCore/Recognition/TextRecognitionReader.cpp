#include "Recognition/TextRecognitionReader.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <exception>
#include <functional>
#include <memory>
#include <QSemaphore>
#include <QThreadPool>
#include <sys/resource.h>
#include <unistd.h>

namespace TextRecognition {
namespace {

thread_local bool backgroundThread = false;

// Runs `other` on the pool while `first` runs here, then waits for it; takes it back and runs it
// here when no pool thread has picked it up, so a full pool cannot leave it waiting.
class SideTask : public QRunnable {
public:
    explicit SideTask(std::function<void()> body) : m_body(std::move(body)) { setAutoDelete(false); }
    void run() override
    {
        try {
            m_body();
        } catch (...) {
            m_error = std::current_exception();
        }
        m_done.release();
    }
    void wait(QThreadPool &pool)
    {
        if (pool.tryTake(this))
            run();
        m_done.acquire();
    }
    std::exception_ptr error() const { return m_error; }

private:
    std::function<void()> m_body;
    QSemaphore m_done;
    std::exception_ptr m_error;
};
// Runs every job, the first here and the others on the pool, and waits for all of them; the first
// error is rethrown once all have ended.
void runAll(QThreadPool &pool, bool inBackground, const std::vector<std::function<void()>> &jobs)
{
    std::vector<std::unique_ptr<SideTask>> side;
    for (size_t i = 1; i < jobs.size(); ++i) {
        side.push_back(std::make_unique<SideTask>([&job = jobs[i], inBackground] {
            if (inBackground)
                lowerThisThreadOnce();
            job();
        }));
        pool.start(side.back().get(), 1); // ahead of requests still waiting for a thread
    }
    std::exception_ptr error;
    try {
        if (!jobs.empty())
            jobs.front()();
    } catch (...) {
        error = std::current_exception();
    }
    for (auto &task : side) {
        task->wait(pool);
        if (!error)
            error = task->error();
    }
    if (error)
        std::rethrow_exception(error);
}

// Lines are read by as many readers as a request has this many lines, each taking the next line
// not yet taken, so long and short lines even out. A small batch still gets this many readers, so
// that its lines are not read one after another while the rest of the pool waits.
constexpr qsizetype kLinesPerReader = 4;
constexpr qsizetype kSmallBatchReaders = 2;
// Readers of one language set at once: each holds a started engine, and starting one more costs
// as much CPU as reading ten lines or more (0.2 s for English, 0.45 s for Chinese with English).
constexpr qsizetype kReadersPerSet = 3;

} // namespace

// Background threads belong to their own pool, so they stay lowered for good (raising the
// priority again would need a privilege). A thread that runs lower already, as in the history's
// reader, is left there.
void lowerThisThreadOnce()
{
    if (!backgroundThread) {
        const auto thread = id_t(gettid());
        errno = 0;
        const int nice = getpriority(PRIO_PROCESS, thread);
        if (errno != 0 || nice < 10)
            setpriority(PRIO_PROCESS, thread, 10);
        backgroundThread = true;
    }
}

bool onBackgroundThread() { return backgroundThread; }

// Reads each request's lines of `boxes`, all the requests shared out over the pool's threads at
// once, so that none waits for another; reading i has one piece per entry of requests[i].which,
// in its order.
std::vector<Reading> readLines(Engine &engine, const QImage &image, const QList<QRectF> &boxes,
                               const std::vector<LineRequest> &requests, bool inBackground, QThreadPool &pool,
                               const CancelCheck &cancelled)
{
    std::vector<Reading> out(requests.size());
    std::vector<std::atomic<qsizetype>> next(requests.size());
    std::vector<std::function<void()>> jobs;
    for (size_t r = 0; r < requests.size(); ++r) {
        const QList<qsizetype> &which = requests[r].which;
        out[r].pieces.resize(which.size());
        out[r].confidences.resize(which.size());
        out[r].words.resize(which.size());
        if (which.isEmpty())
            continue;
        const qsizetype readers =
            std::clamp<qsizetype>(std::max(which.size() / kLinesPerReader, std::min(which.size(), kSmallBatchReaders)),
                                  1, std::min<qsizetype>(kReadersPerSet, std::max(1, pool.maxThreadCount())));
        for (qsizetype k = 0; k < readers; ++k)
            jobs.emplace_back([&, r] {
                const QList<qsizetype> &which = requests[r].which;
                for (qsizetype i = next[r]++; i < which.size() && !cancelled(); i = next[r]++) {
                    const Reading read = engine.read(image, {boxes.at(which.at(i))}, requests[r].languages, cancelled);
                    out[r].pieces[i] = read.pieces.value(0, Piece{boxes.at(which.at(i)), {}});
                    out[r].confidences[i] = read.confidences.value(0, -1);
                    out[r].words[i] = read.words.value(0);
                }
            });
    }
    runAll(pool, inBackground, jobs);
    if (cancelled())
        throw Cancelled();
    return out;
}

Reading readLines(Engine &engine, const QImage &image, const QList<QRectF> &boxes, const QList<qsizetype> &which,
                  Languages languages, bool inBackground, QThreadPool &pool, const CancelCheck &cancelled)
{
    return std::move(readLines(engine, image, boxes, {{which, languages}}, inBackground, pool, cancelled).front());
}

} // namespace TextRecognition
