/*
 * Plays a movie by moving frames through three stages: the decode thread fills a short queue, a
 * timer on the main thread takes out what is due by the clock, and the compositor draws it, the
 * image returning to the main thread for frameShown. A seek travels as an order to the decode
 * thread, which empties the queue and sends its frame back under the seek's number. The mutex
 * covers only what the two threads share; the other state needs no lock because it stays on the
 * main thread. Once `removed` is set, playing and seeking are refused.
 */
#include "MoviePreviewPlayer.h"

#include "Logging/Logging.h"
#include "PreviewSound.h"
#include "RecordingExport/MovieDecoder.h"
#include "RecordingExport/RecordingCompositor.h"
#include "RecordingExport/RecordingRenderer.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <thread>

namespace {

constexpr int frameRate = 60;

// One decoded source frame, converted on the compositor's thread to the size a drawing asks for;
// the last conversion is kept for the next drawing of the same frame.
class SourceFrame {
public:
    explicit SourceFrame(FrameConversion::Frame frame) : m_frame(std::move(frame)) {}

    QSize size() const { return {m_frame->width, m_frame->height}; }
    QImage image(QSize size)
    {
        std::lock_guard lock(m_mutex);
        // A null image measures 0×0, so a conversion that failed is tried again at the next
        // drawing.
        if (m_image.size() != size) {
            // Kept per thread rather than per frame, so that its set-up can serve one frame after
            // another.
            thread_local FrameConversion::Converter converter(0);
            m_image = FrameConversion::toImage(converter, m_frame.get(), size);
            if (m_image.isNull())
                qCWarning(lcRecording) << "player: cannot convert a frame";
        }
        return m_image;
    }

private:
    std::mutex m_mutex;
    FrameConversion::Frame m_frame;
    QImage m_image;
};

struct Source {
    std::shared_ptr<SourceFrame> frame;
    double time = 0;
};

} // namespace

struct MoviePreviewPlayer::Private {
    MoviePreviewPlayer *q;
    MovieDecoder decoder;
    double duration = 0;

    // Shared with the decode thread.
    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    std::optional<std::pair<double, quint64>> order; // seek target and its number
    // Frames not yet due, earliest first, at most readAhead of them.
    std::deque<Source> ahead;
    // The decoder has nothing more to give; only a seek order clears this.
    bool atEnd = false;
    std::atomic<int> decoded{0};
    std::thread thread;

    // Main thread only.
    bool removed = false;
    double rate = 0;
    std::unique_ptr<PreviewSound> sound; // none for a silent movie
    bool soundClock = false; // the sound keeps time, not `clock`
    bool frozen = false; // playing, but the clock waits for the decoder
    Status status = Status::paused;
    // The time to report while paused, seeking or frozen; during play each tick refreshes it.
    double position = 0;
    double clockBase = 0;
    QElapsedTimer clock;
    std::optional<double> forwardEnd;
    std::shared_ptr<const RecordingRenderer> renderer;
    std::optional<Source> current;
    std::optional<double> currentNext; // when the next source frame starts, if known
    quint64 seekNumber = 0;
    struct PendingSeek {
        quint64 number;
        double target;
        std::function<void(bool)> done;
        quint64 renderNeeded = 0; // set once its frame is asked to be drawn
    };
    std::optional<PendingSeek> pendingSeek;
    std::vector<std::pair<quint64, std::function<void(bool)>>> shownWaiters; // render serial -> done
    RecordingCompositor compositor{1};
    bool rendering = false;
    std::optional<std::pair<double, quint64>> wantedRender; // drawn once the running drawing is done
    std::optional<double> shown; // the time of the frame on the surface
    quint64 renderSerial = 0; // drawings asked for
    quint64 lastFrameIndex = quint64(-1);
    QTimer tick;
    QTimer report;

    explicit Private(MoviePreviewPlayer *owner) : q(owner) {}

    // A forward end past the movie has no effect: 12 s in a movie of 10 s gives 10.
    double end() const { return std::min(forwardEnd.value_or(duration), duration); }

    void decodeLoop()
    {
        for (;;) {
            std::unique_lock lock(mutex);
            // An order wakes the thread even with a full queue or at the movie's end; reading
            // ahead needs room and frames left.
            wake.wait(lock, [&] { return stopping || order || (!atEnd && ahead.size() < size_t(readAhead)); });
            if (stopping)
                return;
            if (order) {
                const double target = order->first;
                const quint64 number = order->second;
                order.reset();
                ahead.clear();
                // Cleared under the same lock that takes the order, so frames from before the seek
                // cannot mix with later ones. The decoding itself runs unlocked, to keep onTick()
                // from waiting for it.
                atEnd = false;
                lock.unlock();
                std::optional<MovieDecoder::Decoded> got = decoder.frameAt(target);
                const std::optional<double> following = decoder.followingTime();
                std::optional<Source> found;
                if (got) {
                    ++decoded;
                    found = Source{std::make_shared<SourceFrame>(std::move(got->frame)), got->time};
                }
                // Queued, because seekDecoded() touches state that only the main thread may use.
                // `following` goes along so that a later seek() can tell whether this frame covers
                // its target.
                QMetaObject::invokeMethod(
                    q, [this, number, found, following] { seekDecoded(number, found, following); },
                    Qt::QueuedConnection);
                continue;
            }
            lock.unlock();
            std::optional<MovieDecoder::Decoded> got = decoder.next();
            lock.lock();
            if (order)
                continue; // decoded for a position that a seek left behind
            if (!got) {
                atEnd = true;
                continue;
            }
            ++decoded;
            ahead.push_back({std::make_shared<SourceFrame>(std::move(got->frame)), got->time});
        }
    }

    void setStatus(Status s)
    {
        if (status == s)
            return;
        status = s;
        emit q->statusChanged(s);
    }

    // Until the first sample is heard, the picture holds at the start.
    double clockTime() const
    {
        if (soundClock)
            return sound->clock().value_or(clockBase);
        return clockBase + rate * double(clock.nsecsElapsed()) / 1e9;
    }

    double now() const
    {
        // While a seek or a freeze holds the picture, the clock is ignored, or the reported time
        // would run ahead of it.
        if (rate > 0 && !pendingSeek && !frozen)
            return std::min(clockTime(), end());
        return position;
    }

    // Sound plays at the normal rate only; other rates keep time by the wall clock.
    void restartClock(double at)
    {
        // `rate` must be set before this call. Elapsed time counts from here: base 3 s at rate 2
        // reads 4 s after half a second.
        clockBase = at;
        clock.start();
        frozen = false;
        soundClock = sound && rate == 1 && !sound->failed();
        if (soundClock)
            sound->start(at);
        else
            silence();
    }

    void silence()
    {
        soundClock = false;
        if (sound)
            sound->stop();
    }

    void seekDecoded(quint64 number, const std::optional<Source> &found, std::optional<double> following)
    {
        // A newer seek() has raised the number, so a late answer to an older one is dropped.
        if (removed || !pendingSeek || pendingSeek->number != number)
            return;
        // When nothing was decoded, the old frame is drawn at the target instead and the seek
        // still completes.
        if (found) {
            current = found;
            currentNext = following;
        }
        position = pendingSeek->target;
        render(position, true);
    }

    // Draws the current source frame for `t`; one drawing at a time, the latest wish waits.
    void render(double t, bool forSeek = false)
    {
        lastFrameIndex = quint64(std::max(0.0, std::floor(t * frameRate)));
        // The seek counts as done when its drawing is, so its callback waits under the serial this
        // drawing is about to get: with renderSerial at 7, under 8. pendingSeek has to be cleared
        // before the clock restarts to count again, since now() ignores the clock until then.
        if (forSeek && pendingSeek) {
            shownWaiters.emplace_back(renderSerial + 1, std::move(pendingSeek->done));
            pendingSeek.reset();
            if (rate > 0)
                restartClock(position);
            setStatus(rate > 0 ? Status::playing : Status::paused);
            emit q->timeChanged(position);
        }
        ++renderSerial;
        // If 6 and 7 are asked for while 5 is drawn, 7 replaces 6, and finishing 7 also releases
        // the waiters of 6.
        if (rendering) {
            wantedRender = std::make_pair(t, renderSerial);
            return;
        }
        startRender(t, renderSerial);
    }

    void startRender(double t, quint64 serial)
    {
        // Nothing to draw, but a seek waiting on this serial must still get its answer.
        if (!current) {
            finishWaiters(serial);
            return;
        }
        rendering = true;
        // The frame and renderer are captured as shared pointers, so a seek or setRenderer()
        // meanwhile neither changes nor frees what this drawing uses.
        QFuture<QImage> frame = compositor.request([source = current->frame, renderer = renderer, t] {
            if (!renderer)
                return source->image(source->size());
            return renderer->renderFrame(
                source->image(conversionSize(source->size(), renderer->workingSize(source->size(), t))), t);
        });
        frame.then(q, [this, serial, t](const QImage &image) {
            rendering = false;
            if (removed)
                return;
            if (!image.isNull()) {
                shown = t;
                emit q->frameShown(image);
            }
            // A null image leaves the old picture and `shown` in place, yet its waiters are
            // released.
            finishWaiters(serial);
            if (wantedRender) {
                const auto [t, wish] = *wantedRender;
                wantedRender.reset();
                startRender(t, wish);
            }
        });
    }

    void finishWaiters(quint64 serial)
    {
        // Callbacks run only after the loop: one that calls seek() could add to shownWaiters and
        // invalidate the iterator.
        std::vector<std::function<void(bool)>> done;
        for (auto it = shownWaiters.begin(); it != shownWaiters.end();) {
            if (it->first <= serial) {
                done.push_back(std::move(it->second));
                it = shownWaiters.erase(it);
            } else {
                ++it;
            }
        }
        for (auto &f : done)
            if (f)
                f(true);
    }

    void onTick()
    {
        if (removed || rate <= 0 || pendingSeek)
            return;
        // Sound that broke during play hands over to the wall clock, from the last tick's time.
        if (soundClock && sound->failed())
            restartClock(position);
        if (frozen) {
            std::lock_guard lock(mutex);
            if (ahead.empty() && !atEnd)
                return;
        }
        // Restarting at `position` leaves the wait out of the movie's time, so no frames are
        // skipped to catch up.
        if (frozen)
            restartClock(position);
        double t = clockTime();
        const bool finished = t >= end();
        t = std::min(t, end());
        bool starving = false;
        bool changed = false;
        {
            std::lock_guard lock(mutex);
            // Takes each frame already due and keeps the last: at t = 0.10, queued frames of 0.03,
            // 0.06 and 0.09 leave 0.09 to be drawn.
            while (!ahead.empty() && ahead.front().time <= t + 1e-6) {
                current = std::move(ahead.front());
                ahead.pop_front();
                changed = true;
            }
            currentNext = ahead.empty() ? std::nullopt : std::optional<double>(ahead.front().time);
            // The next frame is due and not decoded yet.
            starving = ahead.empty() && !atEnd && (!current || t >= current->time + 1.0 / frameRate);
            // Room in the queue lets the decode thread read on.
            if (changed)
                wake.notify_one();
        }
        position = t;
        const auto index = quint64(std::floor(t * frameRate));
        // One source frame is drawn again in each new sixtieth of a second, since the renderer's
        // picture also depends on t; ticks within the same sixtieth draw nothing.
        if (changed || index != lastFrameIndex)
            render(t);
        // Stopped before the signals, so that their receivers find rate 0 and may start or seek
        // anew.
        if (finished) {
            stop();
            emit q->timeChanged(position);
            emit q->reachedEnd();
            return;
        }
        // With the queue empty and a current frame of 2.0 s, this begins at about 2.017 s. Sound
        // stops with the clock, or it would run on past the picture.
        if (starving) {
            frozen = true;
            silence();
        }
        setStatus(starving ? Status::waiting : Status::playing);
    }

    void stop()
    {
        rate = 0;
        frozen = false;
        silence();
        tick.stop();
        report.stop();
        setStatus(Status::paused);
    }

    void cancelWaiters()
    {
        std::vector<std::function<void(bool)>> done;
        if (pendingSeek)
            done.push_back(std::move(pendingSeek->done));
        pendingSeek.reset();
        for (auto &w : shownWaiters)
            done.push_back(std::move(w.second));
        shownWaiters.clear();
        for (auto &f : done)
            if (f)
                f(false);
    }
};

MoviePreviewPlayer::MoviePreviewPlayer(const QString &path, QObject *parent)
    : PreviewPlayer(parent), d(std::make_unique<Private>(this))
{
    d->tick.setTimerType(Qt::PreciseTimer);
    // Two ticks per output frame, 8 ms apart, keep a due frame from waiting a whole frame.
    d->tick.setInterval(1000 / (2 * frameRate));
    connect(&d->tick, &QTimer::timeout, this, [this] { d->onTick(); });
    d->report.setTimerType(Qt::PreciseTimer);
    d->report.setInterval(1000 / 30);
    connect(&d->report, &QTimer::timeout, this, [this] { emit timeChanged(currentTime()); });
    // An unreadable movie leaves the player as after removeItem(), with no thread: seek() answers
    // false at once.
    if (!d->decoder.open(path)) {
        d->removed = true;
        return;
    }
    d->duration = d->decoder.duration();
    if (const std::vector<int> streams = d->decoder.soundStreams(); !streams.empty())
        d->sound = std::make_unique<PreviewSound>(path, streams);
    // Started last: from here on only the decode thread uses the decoder.
    d->thread = std::thread([this] { d->decodeLoop(); });
}

MoviePreviewPlayer::~MoviePreviewPlayer()
{
    {
        // Set under the lock, or the thread could test its condition just before and then sleep
        // through the wake-up.
        std::lock_guard lock(d->mutex);
        d->stopping = true;
    }
    d->wake.notify_all();
    if (d->thread.joinable())
        d->thread.join();
    d->compositor.cancelAll();
}

QSize MoviePreviewPlayer::conversionSize(QSize source, QSize wanted)
{
    if (wanted == source || wanted.width() >= source.width() || wanted.width() <= 0 || wanted.height() <= 0)
        return wanted;
    // The widest rung at or above the wanted width, but with the largest k so as not to exceed
    // it by more than one rung.
    const int k = int(std::floor(std::log(double(wanted.width()) / source.width()) / std::log(conversionRung) + 1e-9));
    // For 960×540 out of 1920×1080, k is 8 and 0.92^8 about 0.513, so f is about 1.026 and the
    // result 986×555. Rounding up keeps it from falling below the wanted size.
    const double f = std::max(1.0, source.width() * std::pow(conversionRung, k) / wanted.width());
    return {std::min(source.width(), int(std::ceil(wanted.width() * f - 1e-6))),
            std::min(source.height(), int(std::ceil(wanted.height() * f - 1e-6)))};
}

double MoviePreviewPlayer::duration() const { return d->duration; }
int MoviePreviewPlayer::decodedFrames() const { return d->decoded.load(); }
std::optional<double> MoviePreviewPlayer::shownTime() const { return d->shown; }
std::optional<double> MoviePreviewPlayer::soundTime() const { return d->soundClock ? d->sound->clock() : std::nullopt; }
double MoviePreviewPlayer::rate() const { return d->rate; }
PreviewPlayer::Status MoviePreviewPlayer::status() const { return d->status; }
double MoviePreviewPlayer::currentTime() const { return d->removed ? NAN : d->now(); }
bool MoviePreviewPlayer::hasItem() const { return !d->removed; }

void MoviePreviewPlayer::setRate(double rate)
{
    if (d->removed || rate == d->rate)
        return;
    if (rate <= 0) {
        // Read before stop(), which sets the rate to 0 and so makes now() return the older
        // `position`.
        d->position = d->now();
        d->stop();
        emit timeChanged(d->position);
        return;
    }
    if (d->rate <= 0 && d->position >= d->end())
        return; // at the end: stays there, as a player that has played through does
    // Also read at the old rate: after 2 s at rate 1, setting rate 2 first would make it 4 s.
    d->position = d->now();
    d->rate = rate;
    d->restartClock(d->position);
    d->tick.start();
    d->report.start();
    d->setStatus(d->pendingSeek ? Status::waiting : Status::playing);
}

void MoviePreviewPlayer::seek(double t, std::function<void(bool finished)> done)
{
    if (d->removed) {
        if (done)
            done(false);
        return;
    }
    // The replaced seek hears false. Its callback is emptied before it runs, so a seek() from
    // inside it cannot call it twice.
    if (d->pendingSeek && d->pendingSeek->done)
        std::exchange(d->pendingSeek->done, nullptr)(false);
    t = std::clamp(std::isfinite(t) ? t : 0.0, 0.0, d->duration);
    d->pendingSeek = Private::PendingSeek{++d->seekNumber, t, std::move(done)};
    // The frame showing still covers the target: draw it again, nothing to decode.
    const bool covered = d->current && d->current->time <= t + 1e-6 && d->currentNext && t < *d->currentNext - 1e-6;
    // A frame of 1.00 s with the next at 1.04 s covers 1.02 s. When the next start is unknown, the
    // decoder has to be asked.
    if (covered) {
        d->position = t;
        d->render(t, true);
        return;
    }
    d->frozen = false;
    if (d->rate > 0) {
        d->silence();
        d->setStatus(Status::waiting);
    }
    {
        std::lock_guard lock(d->mutex);
        // Overwrites an order not yet taken, so of several quick seeks only the latest is decoded.
        d->order = std::make_pair(t, d->seekNumber);
    }
    d->wake.notify_one();
}

void MoviePreviewPlayer::setForwardEnd(std::optional<double> t) { d->forwardEnd = t; }

void MoviePreviewPlayer::setRenderer(std::shared_ptr<const RecordingRenderer> renderer)
{
    d->renderer = std::move(renderer);
    // In play the next drawing picks up the new renderer, and a pending seek draws anyway; a
    // paused picture would stay as it was.
    if (!d->removed && d->rate <= 0 && !d->pendingSeek)
        d->render(d->position);
}

void MoviePreviewPlayer::removeItem()
{
    if (d->removed)
        return;
    // Set first, so that whatever stop() and the cancelled callbacks call back into finds the item
    // gone.
    d->removed = true;
    d->stop();
    d->cancelWaiters();
    d->compositor.cancelAll();
    {
        std::lock_guard lock(d->mutex);
        // The thread is told to end but not waited for, as it may be in the middle of a decode;
        // the destructor joins it.
        d->stopping = true;
    }
    d->wake.notify_all();
}
