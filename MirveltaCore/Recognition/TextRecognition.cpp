#include "Recognition/TextRecognition.h"

#include "Localization/Localization.h"

#include <atomic>
#include <cmath>
#include <exception>
#include <memory>
#include <QCoreApplication>
#include <QPromise>
#include <QSemaphore>
#include <QThreadPool>
#include <QTransform>
#include <sys/resource.h>
#include <unistd.h>

RecognitionError::RecognitionError(Kind kind, QString detail) : m_kind(kind), m_detail(std::move(detail))
{
    m_what = kind == languageUnavailable
                 ? "text recognition is unavailable: the language data " + m_detail.toStdString() + " cannot be loaded"
                 : "text recognition failed";
}

QString RecognitionError::errorDescription() const
{
    if (m_kind == languageUnavailable)
        return L("文字识别不可用：无法载入语言数据 %@。", m_detail);
    return L("文字识别失败，请重试。");
}

namespace TextRecognition {
namespace {

// Thrown inside a request when it finds itself cancelled; never leaves this file.
struct Cancelled {};

std::atomic<bool> closing = false;

// Background threads belong to their own pool, so they stay lowered for good (raising the
// priority again would need a privilege).
void lowerThisThreadOnce()
{
    thread_local bool lowered = false;
    if (!lowered) {
        setpriority(PRIO_PROCESS, pid_t(gettid()), 10);
        lowered = true;
    }
}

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

QImage turned(const QImage &image, Orientation orientation)
{
    if (orientation == QImageIOHandler::TransformationNone)
        return image;
    if (orientation == QImageIOHandler::TransformationRotate270)
        return image.transformed(QTransform().rotate(270));
    QImage out = image.mirrored(orientation & QImageIOHandler::TransformationMirror,
                                orientation & QImageIOHandler::TransformationFlip);
    if (orientation & QImageIOHandler::TransformationRotate90)
        out = out.transformed(QTransform().rotate(90));
    return out;
}

// Both first readings side by side, then the choice between them.
Pieces readChinese(Engine &engine, const QImage &image, bool inBackground, QThreadPool &pool,
                   const CancelCheck &cancelled)
{
    Reading simplified, traditional;
    SideTask side([&] {
        if (inBackground)
            lowerThisThreadOnce();
        traditional = engine.read(image, Languages::traditionalEnglish, cancelled);
    });
    pool.start(&side, 1); // ahead of requests still waiting for a thread
    std::exception_ptr error;
    try {
        simplified = engine.read(image, Languages::simplifiedEnglish, cancelled);
    } catch (...) {
        error = std::current_exception();
    }
    side.wait(pool);
    if (cancelled())
        throw Cancelled();
    if (error)
        std::rethrow_exception(error);
    if (side.error())
        std::rethrow_exception(side.error());
    return traditional.confidence > simplified.confidence + traditionalMargin ? traditional.pieces : simplified.pieces;
}

Pieces observe(Engine &engine, const QImage &image, bool inBackground, QThreadPool &pool, const CancelCheck &cancelled)
{
    if (cancelled())
        throw Cancelled();
    Pieces pieces = readChinese(engine, image, inBackground, pool, cancelled);
    if (inBackground || std::none_of(pieces.begin(), pieces.end(), [](const Piece &p) { return isLatinOnly(p.text); }))
        return pieces;
    if (cancelled())
        throw Cancelled();
    Reading english = engine.read(image, Languages::english, cancelled);
    if (cancelled())
        throw Cancelled();
    return replacingLatin(pieces, english.pieces);
}

// Starts `body` on the pool for the request's side; the future ends cancelled, with the result, or
// with the exception the body threw.
template <typename T> QFuture<T> start(bool inBackground, std::function<T(QThreadPool &, const CancelCheck &)> body)
{
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    QThreadPool &pool = threadPool(inBackground);
    pool.start([promise, body = std::move(body), inBackground, &pool] {
        if (inBackground)
            lowerThisThreadOnce();
        CancelCheck cancelled = [p = promise.get()] { return p->isCanceled() || closing; };
        try {
            if (cancelled())
                throw Cancelled();
            T result = body(pool, cancelled);
            if (!cancelled())
                promise->addResult(std::move(result));
        } catch (const Cancelled &) {
        } catch (...) {
            if (!cancelled())
                promise->setException(std::current_exception());
        }
        promise->finish();
    });
    return future;
}

double snapped(double v)
{
    double r = std::round(v);
    return std::fabs(v - r) < 1e-6 ? r : v;
}

} // namespace

QThreadPool &threadPool(bool inBackground)
{
    static QThreadPool *foreground = [] {
        auto pool = new QThreadPool;
        pool->setMaxThreadCount(std::max(2, QThread::idealThreadCount()));
        return pool;
    }();
    // Two threads: the two readings of one request side by side.
    static QThreadPool *background = [] {
        auto pool = new QThreadPool;
        pool->setMaxThreadCount(2);
        return pool;
    }();
    // When the application ends, running requests stop and are waited for, so no reading is left
    // inside the library while its static data is torn down.
    static bool stopsWithTheApplication = [] {
        qAddPostRoutine([] {
            closing = true;
            foreground->waitForDone();
            background->waitForDone();
        });
        return true;
    }();
    Q_UNUSED(stopsWithTheApplication);
    return inBackground ? *background : *foreground;
}

void stopAll() { closing = true; }

QFuture<QString> recognize(const QImage &image, Orientation orientation, bool inBackground, Engine &engine)
{
    return start<QString>(inBackground,
                          [image, orientation, inBackground, &engine](QThreadPool &pool, const CancelCheck &cancelled) {
                              return lines(observe(engine, turned(image, orientation), inBackground, pool, cancelled));
                          });
}

QFuture<QList<TextLine>> positions(const QImage &image, Engine &engine)
{
    return start<QList<TextLine>>(false, [image, &engine](QThreadPool &pool, const CancelCheck &cancelled) {
        Pieces pieces;
        for (const Pieces &row : groupIntoRows(observe(engine, image, false, pool, cancelled)))
            pieces += row;
        return pixelLines(pieces, image.size());
    });
}

QList<TextLine> pixelLines(const Pieces &pieces, QSize size)
{
    double w = size.width(), h = size.height();
    QList<TextLine> out;
    for (const Piece &p : pieces) {
        double left = std::max(0.0, std::floor(snapped(p.box.left() * w)));
        double top = std::max(0.0, std::floor(snapped(p.box.top() * h)));
        double right = std::min(w, std::ceil(snapped((p.box.left() + p.box.width()) * w)));
        double bottom = std::min(h, std::ceil(snapped((p.box.top() + p.box.height()) * h)));
        if (!(right - left >= 1) || !(bottom - top >= 1))
            continue;
        out.append(TextLine{p.text, int64_t(left), int64_t(top), int64_t(right - left), int64_t(bottom - top)});
    }
    return out;
}

} // namespace TextRecognition
