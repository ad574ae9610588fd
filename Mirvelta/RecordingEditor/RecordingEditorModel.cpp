/*
 * Holds the state of one open recording and keeps its preview in step with the look and the zoom
 * edits. A change is stored, signalled and followed by a delayed preview build: timer, pointer
 * track, worker, then a new renderer for the player. Results from workers carry a generation
 * number and are dropped once a newer request or close() has raised the counter. Seeks run one at
 * a time with the latest target waiting. Workers get copies, and members are written back on the
 * main thread.
 */
#include "RecordingEditor/RecordingEditorModel.h"

#include "Beautify/BackgroundColor.h"
#include "FrameGrabber.h"
#include "Localization/Localization.h"
#include "Logging/Logging.h"
#include "MoviePreviewPlayer.h"
#include "Recording/RecordingFailure.h"
#include "Recording/RecordingOptions.h"
#include "Recording/RecordingsFolder.h"
#include "RecordingEditor/RecordingEditorExportTask.h"
#include "RecordingExport/RecordingRenderer.h"

#include <cmath>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPromise>
#include <QtConcurrent>
#include <QUuid>
#include <stop_token>

namespace {

constexpr int previewReuseMs = 16;
constexpr int previewRebuildMs = 60;

} // namespace

// ---- creation, look, preview, close ----

RecordingEditorModel::RecordingEditorModel(RecordedClip clip, ChooseFolder chooseFolder,
                                           std::function<void(const QString &)> onExported, Services services,
                                           QObject *parent)
    : QObject(parent)
    , m_clip(std::move(clip))
    , m_chooseFolder(std::move(chooseFolder))
    , m_onExported(std::move(onExported))
    , m_services(std::move(services))
{
    // Services the caller left empty get the real implementation, so the rest of the class can
    // call them without a check.
    if (!m_services.makePlayer)
        m_services.makePlayer = [](const QString &path) { return std::make_unique<MoviePreviewPlayer>(path); };
    if (!m_services.chooseFile)
        m_services.chooseFile = [this](QWidget *host, const QString &name) {
            return askForFile(host, name, &m_activeSavePanel);
        };
    if (!m_services.presentExportError)
        m_services.presentExportError = showExportError;
    if (!m_services.beep)
        m_services.beep = [] { QApplication::beep(); };

    m_userBackgrounds = BackgroundImage::userImages();
    m_wallpapers = SystemWallpaper::cached().value_or(QList<SystemWallpaper::Item>());
    // seek() clamps to the trim range, so the end has to be set before anything can ask for a
    // position.
    m_trimEnd = m_clip.duration;
    m_player = m_services.makePlayer(m_clip.path);
    m_look = RecordingOptions::look();
    m_previewAspect = m_clip.pixelSize.width() / std::max(m_clip.pixelSize.height(), 1.0);
    switch (m_look.backgroundChoice().kind()) {
    case RecordingBackground::image: m_backgroundTab = BackgroundTab::images; break;
    case RecordingBackground::wallpaper: m_backgroundTab = BackgroundTab::wallpapers; break;
    case RecordingBackground::color:
    case RecordingBackground::none: m_backgroundTab = BackgroundTab::colors; break;
    }
    // A clip without cursor samples falls back to its clicks. The samples are copied into the
    // task, so it does not depend on the model's lifetime.
    const auto &samples = m_clip.cursor.empty() ? m_clip.clicks : m_clip.cursor;
    m_pointerTrackTask = QtConcurrent::run(
        [samples, duration = m_clip.duration] { return ZoomCamera::smoothedTrack(samples, duration); });
    m_clickSegments = ZoomPlanner::segments(m_clip.clicks, m_look.zoom.holdSeconds, m_clip.duration, removedClicks());
    arrangeSegments();

    m_previewTimer.setSingleShot(true);
    // While a seek runs or waits, the player may still report the old position, which would pull
    // the playhead away from the requested time. A NaN counts as zero. A play request waiting for
    // its seek already shows as playing.
    connect(m_player.get(), &PreviewPlayer::timeChanged, this, [this](double t) {
        if (m_isClosed)
            return;
        if (!m_isSeekInProgress && !m_pendingSeekTime)
            setCurrentTime(std::min(std::max(std::isnan(t) ? 0.0 : t, 0.0), m_clip.duration));
        setPlaying(m_player->rate() != 0 || m_pendingPlayAfterSeek);
    });
    connect(m_player.get(), &PreviewPlayer::reachedEnd, this, [this] {
        if (m_isClosed)
            return;
        m_pendingPlayAfterSeek = false;
        setPlaying(false);
        if (!m_isSeekInProgress && !m_pendingSeekTime)
            setCurrentTime(std::min(std::max(m_trimEnd, m_trimStart), m_clip.duration));
    });
    // The player may report a pause while a seek that ends in playback is under way; passing it on
    // would make the play state flicker.
    connect(m_player.get(), &PreviewPlayer::statusChanged, this, [this](PreviewPlayer::Status status) {
        if (m_isClosed || m_pendingPlayAfterSeek)
            return;
        setPlaying(status != PreviewPlayer::Status::paused);
    });

    refreshPreview();
    loadThumbnails();
    loadFilmstrip();
}

RecordingEditorModel::~RecordingEditorModel()
{
    m_filmstripStop.request_stop();
    // An export still running cleans up after itself; one not yet rendering leaves the raw movie.
    if (m_export) {
        m_export->stop.request_stop();
        // The task may outlive the model on the export's thread; its timer belongs to this one.
        m_export->progress.stop();
        // close() leaves the raw movie alone while an export exists. If the render has not begun,
        // no temporary name is set and the deletion is made up for here.
        if (m_isClosed && m_export->temporary.isEmpty())
            deleteRawMovie();
    }
}

void RecordingEditorModel::setLook(const RecordingLook &look)
{
    if (look == m_look)
        return;
    const RecordingLook old = std::exchange(m_look, look);
    emit lookChanged();
    markChanged();
    RecordingOptions::setLook(m_look);
    // A NaN on either side counts as a change.
    if (!(old.zoom.holdSeconds == m_look.zoom.holdSeconds)) {
        // Of the look's values, the hold time alone feeds the click segments, so other changes
        // skip the regrouping and go straight to the preview.
        m_clickSegments =
            ZoomPlanner::segments(m_clip.clicks, m_look.zoom.holdSeconds, m_clip.duration, removedClicks());
        arrangeSegments();
    }
    refreshPreview();
}

void RecordingEditorModel::setEdits(const ZoomPlanner::Edits &edits)
{
    if (edits == m_edits)
        return;
    m_edits = edits;
    emit editsChanged();
    markChanged();
    arrangeSegments();
    refreshPreview();
}

void RecordingEditorModel::markChanged()
{
    // Read before the revision goes up, so the signal marks the step from unchanged to changed and
    // is not repeated for further edits.
    const bool had = hasChangesSinceExport();
    ++m_revision;
    if (!had)
        emit changesSinceExportChanged();
}

// Collects quick changes into one build, since each call restarts the single-shot timer. Three
// changes at 0, 20 and 40 ms that need a new scene lead to one build at about 100 ms. If the scene
// can be kept, the wait is 16 ms instead of 60.
void RecordingEditorModel::refreshPreview()
{
    if (m_isClosed)
        return;
    const CanvasLayout layout = CanvasLayout::make(m_clip.pixelSize, m_look, ExportResolution::fullHD);
    const bool sceneKept = m_previewScene && m_previewScene->first == RecordingScene::Key::make(layout, m_look);
    ++m_previewGeneration;
    // Without this the earlier connections would stay and each timeout would also call
    // buildPreview() with outdated generations.
    m_previewTimer.disconnect();
    connect(&m_previewTimer, &QTimer::timeout, this, [this, g = m_previewGeneration] { buildPreview(g); });
    m_previewTimer.start(sceneKept ? previewReuseMs : previewRebuildMs);
}

// Runs in three stages: snapshot on the main thread, heavy work on a worker, hand-over to the
// player on the main thread. The generation is checked at the start of the first and again after
// each wait, because a newer refresh or close() may have come in between.
void RecordingEditorModel::buildPreview(quint64 generation)
{
    if (m_isClosed || generation != m_previewGeneration)
        return;
    // The snapshot is taken once the wait is over: a newer refresh would have replaced this one.
    const RecordingLook look = m_look;
    const CanvasLayout layout = CanvasLayout::make(m_clip.pixelSize, look, ExportResolution::fullHD);
    const RecordingScene::Key key = RecordingScene::Key::make(layout, look);
    std::shared_ptr<const RecordingScene> cachedScene =
        m_previewScene && m_previewScene->first == key ? m_previewScene->second : nullptr;
    std::vector<ZoomCamera::Span> spans = ZoomPlanner::active(m_segments, m_edits, look.zoom, removedClicks());
    resolvedPointerTrack().then(this, [this, generation, look, layout, key, cachedScene, spans, clip = m_clip,
                                       path = m_cursorPath,
                                       levels = m_cursorLevels](const std::vector<QPointF> &track) {
        if (m_isClosed || generation != m_previewGeneration)
            return;
        struct Built {
            std::shared_ptr<const RecordingScene> scene;
            std::optional<CursorPath> path;
            std::shared_ptr<const CursorOverlay::Levels> levels;
            std::shared_ptr<const RecordingRenderer> renderer;
        };
        // Everything is captured by value and no member is touched in here, so the model can
        // change or go away while this runs.
        QtConcurrent::run([=] {
            Built b;
            ZoomCamera camera(spans, track, clip.clicks);
            b.scene =
                cachedScene ? cachedScene : std::make_shared<const RecordingScene>(RecordingScene::make(layout, look));
            b.levels = levels;
            if (look.cursor.shown) {
                // The cursor path depends on the smoothing, so a cached one is reused just while
                // that value matches. The levels come from the clip's pointer shapes alone and
                // survive any change of the look.
                b.path = path && path->smoothing() == look.cursor.smoothing
                             ? path
                             : CursorPath::make(clip, look.cursor.smoothing);
                if (!b.levels && !clip.pointer.shapes.empty())
                    b.levels =
                        std::make_shared<const CursorOverlay::Levels>(CursorOverlay::buildLevels(clip.pointer.shapes));
            }
            std::shared_ptr<const CursorOverlay> overlay;
            if (look.cursor.shown)
                if (std::optional<CursorOverlay> o = CursorOverlay::make(clip, look.cursor, layout, b.path, b.levels))
                    overlay = std::make_shared<const CursorOverlay>(std::move(*o));
            b.renderer = std::make_shared<const RecordingRenderer>(b.scene, std::move(camera), overlay, 0);
            return b;
        }).then(qApp, [self = QPointer(this), this, generation, key, layout](const Built &b) {
            if (!self)
                return;
            // Path and levels are kept even from an outdated build: they stay valid for the clip,
            // and buildPreview() compares the smoothing before it reuses the path.
            if (b.path)
                m_cursorPath = b.path;
            if (b.levels)
                m_cursorLevels = b.levels;
            if (m_isClosed || generation != m_previewGeneration)
                return;
            m_previewScene = std::make_pair(key, b.scene);
            m_player->setRenderer(b.renderer);
            const double aspect = layout.canvas.width() / std::max(layout.canvas.height(), 1.0);
            if (aspect != m_previewAspect) {
                m_previewAspect = aspect;
                emit previewAspectChanged();
            }
            // A stopped player is sent to its current time again so that the picture is drawn with
            // the new renderer. A playing one moves on to new frames by itself.
            if (m_player->rate() == 0)
                seek(m_currentTime, false);
            emit previewRefreshed();
        });
    });
}

void RecordingEditorModel::setHostWindow(QWidget *window) { m_hostWindow = window; }

void RecordingEditorModel::close()
{
    if (m_isClosed)
        return;
    // Set before the player is paused below, so that handlers triggered by that return at once. It
    // also makes a second call do nothing.
    m_isClosed = true;
    if (m_destination) {
        *m_destination = true;
        m_destination.reset();
    }
    if (m_export)
        m_export->stop.request_stop();
    m_previewTimer.stop();
    // Raising the counters makes results that are still on their way outdated, so their
    // continuations drop them.
    ++m_previewGeneration;
    ++m_filmstripGeneration;
    m_filmstripStop.request_stop();
    ++m_thumbnailsGeneration;
    ++m_userThumbnailsGeneration;
    m_pendingSeekTime.reset();
    m_pendingPlayAfterSeek = false;
    m_player->pause();
    m_player->disconnect(this);
    m_player->removeItem();
    // An export may still be reading the raw movie, so it is deleted here just when there is none.
    if (!m_export)
        deleteRawMovie();
}

void RecordingEditorModel::deleteRawMovie() const
{
    if (m_keepsRawMovie || m_clip.path.isEmpty())
        return;
    if (const FileToolkit::Status removed = RecordingsFolder::removeMovie(m_clip.path); !removed)
        qCWarning(lcRecording) << "editor: cannot delete the raw recording" << m_clip.path << removed;
}

// ---- playback, seeking, trim ----

void RecordingEditorModel::setCurrentTime(double t)
{
    if (t == m_currentTime)
        return;
    m_currentTime = t;
    emit currentTimeChanged();
}

void RecordingEditorModel::setPlaying(bool playing)
{
    if (playing == m_isPlaying)
        return;
    m_isPlaying = playing;
    emit isPlayingChanged();
}

// The millisecond of tolerance keeps rounding differences from counting as a trim.
bool RecordingEditorModel::isTrimmed() const { return m_trimStart > 0.001 || m_trimEnd < m_clip.duration - 0.001; }

void RecordingEditorModel::togglePlay()
{
    const bool busy = m_isSeekInProgress || m_pendingSeekTime;
    const double t = m_player->currentTime();
    // During a seek the player's time is stale, so the model's own time is used; otherwise the
    // later of the two counts.
    const double position = !std::isfinite(t) || busy ? m_currentTime : std::max(m_currentTime, t);
    if (m_player->rate() != 0 || m_pendingPlayAfterSeek) {
        m_pendingPlayAfterSeek = false;
        m_player->pause();
        setPlaying(false);
        return;
    }
    // Playback starts over at the trim start when the position lies before it or within 0.05 s of
    // the end. With a trim end of 10, a position of 9.96 restarts while 9.9 plays on.
    if (position >= m_trimEnd - 0.05 || position < m_trimStart) {
        seek(m_trimStart, true);
        setPlaying(true);
        return;
    }
    m_player->play();
    setPlaying(m_player->rate() != 0);
}

void RecordingEditorModel::pause()
{
    m_pendingPlayAfterSeek = false;
    m_player->pause();
    setPlaying(false);
}

void RecordingEditorModel::pausePlayback() { pause(); }

// Clamps the target to the trim range and shows it as the current time at once, before the player
// gets there. A running seek is not interrupted: the target waits and replaces an earlier waiting
// one. Passing false for playWhenDone does not withdraw an earlier request to play.
void RecordingEditorModel::seek(double to, bool playWhenDone)
{
    const double c = std::max(m_trimStart, std::min(to, m_trimEnd));
    setCurrentTime(c);
    if (playWhenDone)
        m_pendingPlayAfterSeek = true;
    m_pendingSeekTime = c;
    if (!m_isSeekInProgress)
        drainPendingSeek();
}

// Starts the waiting seek, or ends the chain and plays if asked. If the user drags through 1.0,
// 1.5 and 2.0 while the seek to 1.0 is running, 1.5 is overwritten and the next seek goes straight
// to 2.0.
void RecordingEditorModel::drainPendingSeek()
{
    if (m_isClosed) {
        m_isSeekInProgress = false;
        return;
    }
    auto playIfAsked = [this] {
        if (!m_pendingPlayAfterSeek)
            return;
        m_pendingPlayAfterSeek = false;
        m_player->play();
        setPlaying(m_player->rate() != 0);
    };
    if (!m_pendingSeekTime) {
        m_isSeekInProgress = false;
        playIfAsked();
        return;
    }
    // The target is taken out before the seek starts, so a value found afterwards is a newer
    // request. Times snap to steps of 1/600 s: 1.2345 becomes 741/600, which is 1.235.
    const double target = std::round(*std::exchange(m_pendingSeekTime, std::nullopt) * 600) / 600;
    m_isSeekInProgress = true;
    QPointer<RecordingEditorModel> self(this);
    m_player->seek(target, [self, playIfAsked](bool) {
        if (!self)
            return;
        // Always on the main thread, but possibly from inside the player: continue from the loop.
        QMetaObject::invokeMethod(
            self.data(),
            [self, playIfAsked] {
                if (!self || self->m_isClosed)
                    return;
                if (!self->m_pendingSeekTime) {
                    self->m_isSeekInProgress = false;
                    playIfAsked();
                } else {
                    self->drainPendingSeek();
                }
            },
            Qt::QueuedConnection);
    });
}

void RecordingEditorModel::setTrimStart(double t)
{
    // The lower bound of zero is applied last, so it wins if the trim end lies closer to zero than
    // the minimum length. The new start must be stored before seek(), which clamps against it.
    m_trimStart = std::max(0.0, std::min(t, m_trimEnd - minimumTrim));
    emit trimChanged();
    markChanged();
    seek(m_trimStart, false);
}

void RecordingEditorModel::setTrimEnd(double t)
{
    m_trimEnd = std::min(std::max(t, m_trimStart + minimumTrim), m_clip.duration);
    emit trimChanged();
    markChanged();
    // Within a millisecond of the clip's end the limit is lifted and playback runs to the natural
    // end; otherwise it is set on the same 1/600 s grid the seeks use.
    if (m_player->hasItem())
        m_player->setForwardEnd(m_trimEnd >= m_clip.duration - 0.001
                                    ? std::nullopt
                                    : std::optional<double>(std::round(m_trimEnd * 600) / 600));
    seek(m_trimEnd, false);
}

// ---- filmstrip, frames, pointer ----

std::vector<double> RecordingEditorModel::filmstripTimes(double duration)
{
    // The times are the middles of equal slices: with slices of 2 s they are 1, 3, 5 and so on.
    // This avoids the very first and last moment of the clip.
    std::vector<double> times;
    times.reserve(filmstripCount);
    for (int i = 0; i < filmstripCount; ++i)
        times.push_back((i + 0.5) * duration / filmstripCount);
    return times;
}

// Fills gaps with the nearest decoded frame, and a tie goes to the earlier one. If just 0 and 4
// were decoded, 1 and 2 take frame 0 and 3 takes frame 4. With no frame at all the result is
// empty, which loadFilmstrip() treats as a failure.
QList<QImage> RecordingEditorModel::filledFilmstrip(const QList<QImage> &frames)
{
    QList<qsizetype> available;
    for (qsizetype i = 0; i < frames.size(); ++i)
        if (!frames[i].isNull())
            available << i;
    if (available.isEmpty())
        return {};
    QList<QImage> filled = frames;
    for (qsizetype i = 0; i < filled.size(); ++i) {
        if (!filled[i].isNull())
            continue;
        qsizetype best = available.first();
        for (qsizetype j : available)
            if (std::abs(j - i) < std::abs(best - i))
                best = j;
        filled[i] = frames[best];
    }
    return filled;
}

QList<QImage> RecordingEditorModel::generateFilmstripFrames(const QString &path, double duration,
                                                            const std::function<bool()> &cancelled)
{
    QList<QImage> frames;
    FrameGrabber grabber(path);
    for (double t : filmstripTimes(duration)) {
        if (cancelled && cancelled())
            break;
        // A null image holds the place of a frame when the file cannot be opened, so indexes still
        // match the times. Cancelling ends the list early.
        frames << (grabber.isOpen() ? grabber.frame(t, QSize(240, 240), 0.3, cancelled) : QImage());
    }
    return frames;
}

QImage RecordingEditorModel::generateSingleFrame(const QString &path, double at, int width,
                                                 const std::function<bool()> &cancelled)
{
    FrameGrabber grabber(path);
    return grabber.frame(at, QSize(width, width), 0.2, cancelled);
}

void RecordingEditorModel::loadFilmstrip()
{
    const quint64 generation = ++m_filmstripGeneration;
    m_filmstripStop.request_stop();
    // A stop request cannot be taken back, so the new run needs a source of its own.
    m_filmstripStop = std::stop_source();
    // The app is the context: Qt 6.4 posts a worker's result to its context even while that is
    // being destroyed, as an editor closed during the decoding is.
    QtConcurrent::run([path = m_clip.path, duration = m_clip.duration, stop = m_filmstripStop.get_token()] {
        return generateFilmstripFrames(path, duration, [&stop] { return stop.stop_requested(); });
    }).then(qApp, [self = QPointer(this), this, generation](const QList<QImage> &frames) {
        if (!self || m_isClosed || generation != m_filmstripGeneration)
            return;
        QList<QImage> filled = filledFilmstrip(frames);
        if (filled.isEmpty()) {
            qCWarning(lcRecording) << "editor: no filmstrip frame could be decoded from" << m_clip.path;
            return;
        }
        m_filmstrip = std::move(filled);
        emit filmstripChanged();
    });
}

QFuture<QImage> RecordingEditorModel::frame(double at, int width) const
{
    // The promise form lets the caller cancel through the returned future; the grabber polls for
    // that. The path is passed as an argument, so the task does not use the model.
    return QtConcurrent::run(
        [](QPromise<QImage> &promise, const QString &path, double at, int width) {
            promise.addResult(generateSingleFrame(path, at, width, [&promise] { return promise.isCanceled(); }));
        },
        m_clip.path, at, width);
}

QFuture<std::vector<QPointF>> RecordingEditorModel::resolvedPointerTrack()
{
    if (m_pointerTrack)
        return QtFuture::makeReadyFuture(*m_pointerTrack);
    if (!m_pointerTrackTask.isValid())
        return QtFuture::makeReadyFuture(std::vector<QPointF>());
    // Once the track is stored here, pointer() uses it instead of the raw events and later builds
    // get it without waiting.
    return m_pointerTrackTask.then(qApp, [self = QPointer(this), this](const std::vector<QPointF> &track) {
        if (self && !m_isClosed)
            m_pointerTrack = track;
        return track;
    });
}

// Reads the smoothed track if it has arrived, with the index clamped to its ends. Until then it
// takes the last event at or before the time: with events at 1 and 2, both 0.5 and 1.5 give the
// event at 1. Without events the centre is returned.
QPointF RecordingEditorModel::pointer(double at) const
{
    if (m_pointerTrack && !m_pointerTrack->empty()) {
        const double scaled = std::isfinite(at) ? std::round(at * ZoomCamera::sampleRate) : 0;
        const auto n = qint64(m_pointerTrack->size());
        return (*m_pointerTrack)[size_t(std::clamp<qint64>(qint64(scaled), 0, n - 1))];
    }
    const auto &events = m_clip.cursor.empty() ? m_clip.clicks : m_clip.cursor;
    if (events.empty())
        return {0.5, 0.5};
    // The binary search relies on the events being sorted by time.
    auto it =
        std::upper_bound(events.begin(), events.end(), at, [](double t, const RecordedEvent &e) { return t < e.time; });
    const RecordedEvent &e = it == events.begin() ? events.front() : *(it - 1);
    return {std::clamp(e.x, 0.0, 1.0), std::clamp(e.y, 0.0, 1.0)};
}

// ---- zoom segments ----

void RecordingEditorModel::arrangeSegments()
{
    QList<ZoomSegment> arranged =
        ZoomPlanner::arranged(m_clickSegments, m_manualSegments, m_edits, m_clip.duration, removedClicks());
    if (arranged != m_segments) {
        m_segments = std::move(arranged);
        emit segmentsChanged();
    }
    // Checked after the list is replaced, because selected() looks the id up in m_segments.
    if (m_selectedSegment && !selected())
        setSelectedSegment(std::nullopt);
}

void RecordingEditorModel::setSelectedSegment(std::optional<int> id)
{
    if (id == m_selectedSegment)
        return;
    m_selectedSegment = id;
    emit selectedSegmentChanged();
}

std::optional<ZoomSegment> RecordingEditorModel::selected() const
{
    if (!m_selectedSegment)
        return std::nullopt;
    for (const ZoomSegment &s : m_segments)
        if (s.id == *m_selectedSegment)
            return s;
    return std::nullopt;
}

// Gathers the ids marked as removed and the clicks saved with them. Removing segment 3, which also
// covers clicks 4 and 5, yields 3, 4 and 5, so the planner is told about the whole group when it
// regroups the clicks. A saved group counts just while its own edit is still marked as removed.
QSet<int> RecordingEditorModel::removedClicks() const
{
    QSet<int> removed;
    for (auto it = m_edits.begin(); it != m_edits.end(); ++it)
        if (it->removed)
            removed.insert(it.key());
    for (auto it = m_removedClickGroups.begin(); it != m_removedClickGroups.end(); ++it)
        if (m_edits.contains(it.key()) && m_edits[it.key()].removed)
            removed.unite(it.value());
    return removed;
}

double RecordingEditorModel::scale(const ZoomSegment &s) const
{
    const auto it = m_edits.find(s.id);
    return it != m_edits.end() && it->scale ? *it->scale : m_look.zoom.scale;
}

bool RecordingEditorModel::isRemoved(const ZoomSegment &s) const
{
    if (const auto it = m_edits.find(s.id); it != m_edits.end() && it->removed)
        return true;
    for (auto it = m_removedClickGroups.begin(); it != m_removedClickGroups.end(); ++it)
        if (m_edits.contains(it.key()) && m_edits[it.key()].removed && it.value().contains(s.id))
            return true;
    return false;
}

// Turning the zoom off in the look affects the segments made from clicks; manual ones stay active.
bool RecordingEditorModel::isActive(const ZoomSegment &s) const
{
    return !isRemoved(s) && (s.isManual() || m_look.zoom.enabled);
}

std::optional<QPointF> RecordingEditorModel::focus(const ZoomSegment &s) const
{
    const auto it = m_edits.find(s.id);
    return it != m_edits.end() ? it->focus : std::nullopt;
}

// Changes a copy, because setEdits() compares it with the stored edits to decide whether to signal
// and rebuild. Fields the callback leaves alone keep their values, and a segment without an edit
// starts from a default one.
void RecordingEditorModel::writeEdit(const ZoomSegment &s, const std::function<void(ZoomEdit &)> &change)
{
    ZoomPlanner::Edits edits = m_edits;
    ZoomEdit edit = edits.value(s.id);
    change(edit);
    edits[s.id] = edit;
    setEdits(edits);
}

void RecordingEditorModel::setScale(std::optional<double> scale, const ZoomSegment &s)
{
    writeEdit(s, [&](ZoomEdit &e) { e.scale = scale; });
}

void RecordingEditorModel::setFocus(std::optional<QPointF> focus, const ZoomSegment &s)
{
    if (focus)
        focus = QPointF(std::clamp(focus->x(), 0.0, 1.0), std::clamp(focus->y(), 0.0, 1.0));
    writeEdit(s, [&](ZoomEdit &e) { e.focus = focus; });
}

void RecordingEditorModel::setRemoved(bool removed, const ZoomSegment &s)
{
    if (removed) {
        if (!s.isManual()) {
            QSet<int> group{s.id};
            for (int i : s.clickIndexes)
                group.insert(i);
            // The group must be saved before writeEdit(), which rearranges the segments using
            // removedClicks().
            m_removedClickGroups[s.id] = group;
        }
        writeEdit(s, [](ZoomEdit &e) { e.removed = true; });
        return;
    }
    // Restoring a segment lifts each removed group it belongs to: with group 3, 4, 5, restoring 4
    // also clears the mark on 3. The keys are collected first so that the hash is not changed
    // while it is being walked.
    QSet<int> keys;
    for (auto it = m_removedClickGroups.begin(); it != m_removedClickGroups.end(); ++it)
        if (it.key() == s.id || it.value().contains(s.id))
            keys.insert(it.key());
    for (int k : keys)
        m_removedClickGroups.remove(k);
    keys.insert(s.id);
    ZoomPlanner::Edits edits = m_edits;
    for (int id : keys)
        if (auto it = edits.find(id); it != edits.end() && it->removed)
            it->removed = false;
    setEdits(edits);
}

// Finds the free span around a segment, bounded by its neighbours that are not removed or by the
// clip's ends. For 4 to 6 between neighbours 0 to 3 and 8 to 9 it is 3 to 8. If a neighbour
// overlaps, the span still includes the segment itself.
RecordingEditorModel::ClosedRange RecordingEditorModel::room(const ZoomSegment &s) const
{
    std::optional<double> before, after;
    for (const ZoomSegment &n : m_segments) {
        if (n.id == s.id || isRemoved(n))
            continue;
        if (n.start < s.start)
            before = std::max(before.value_or(n.end), n.end);
        else
            after = std::min(after.value_or(n.start), n.start);
    }
    return {std::min(s.start, before.value_or(0)), std::max(s.end, after.value_or(m_clip.duration))};
}

void RecordingEditorModel::move(const ZoomSegment &s, double to)
{
    const ClosedRange r = room(s);
    // Keeps the length: in a room of 3 to 8, a segment 2 s long dragged to 7 stops at 6 and ends
    // at 8.
    const double start = std::max(r.lower, std::min(to, r.upper - s.length()));
    writeEdit(s, [&](ZoomEdit &e) {
        e.start = start;
        e.end = start + s.length();
    });
}

void RecordingEditorModel::setStart(double t, const ZoomSegment &s)
{
    const double lower = room(s).lower;
    // Both ends are written though one moves, so the edit holds a full span. The neighbour's limit
    // is applied last and wins over the minimum length.
    writeEdit(s, [&](ZoomEdit &e) {
        e.start = std::max(lower, std::min(t, s.end - ZoomPlanner::minimumLength));
        e.end = s.end;
    });
}

void RecordingEditorModel::setEnd(double t, const ZoomSegment &s)
{
    const double upper = room(s).upper;
    writeEdit(s, [&](ZoomEdit &e) {
        e.start = s.start;
        e.end = std::min(std::max(t, s.start + ZoomPlanner::minimumLength), upper);
    });
}

// Places a manual zoom whose start lies one ramp after the given time. Where a segment is already
// in the way, that one is selected and nothing is added, so an empty result does not mean an
// error.
std::optional<ZoomSegment> RecordingEditorModel::addZoom(double at)
{
    const double p = at + ZoomPlanner::rampIn;
    for (const ZoomSegment &h : m_segments) {
        if (isRemoved(h))
            continue;
        if ((h.shownStart() <= at && at <= h.shownEnd() && h.start < p && at < h.end) || (h.start <= p && p <= h.end)) {
            setSelectedSegment(h.id);
            return std::nullopt;
        }
    }
    double prevEnd = 0, nextStart = m_clip.duration;
    for (const ZoomSegment &h : m_segments) {
        if (isRemoved(h))
            continue;
        if (h.end <= p)
            prevEnd = std::max(prevEnd, h.end);
        if (h.start >= p)
            nextStart = std::min(nextStart, h.start);
    }
    if (nextStart - prevEnd < ZoomPlanner::minimumLength) {
        m_services.beep();
        return std::nullopt;
    }
    // The start is pulled back if too little room follows. With a gap of 5 to 9, a minimum of 0.5
    // and a wanted start of 8.9, it becomes 8.5, and a hold of 2 s is cut off at 9.
    const double start = std::max(prevEnd, std::min(p, nextStart - ZoomPlanner::minimumLength));
    const double end = std::min(start + m_look.zoom.holdSeconds, nextStart);
    const ZoomSegment added{m_nextManualID++, start, end, 0, {}};
    m_manualSegments << added;
    // The segment is already in m_manualSegments, so the selection survives the rearranging in
    // setEdits(). Until that call, selected() does not find it.
    setSelectedSegment(added.id);
    ZoomPlanner::Edits edits = m_edits;
    ZoomEdit edit;
    edit.focus = pointer(start);
    edits[added.id] = edit;
    setEdits(edits);
    return added;
}

void RecordingEditorModel::deleteSegment(const ZoomSegment &s)
{
    // Segments made from clicks are just marked, so setRemoved() can bring them back; a manual one
    // is dropped together with its edit.
    if (!s.isManual()) {
        setRemoved(true, s);
        return;
    }
    m_manualSegments.removeIf([&](const ZoomSegment &m) { return m.id == s.id; });
    if (m_selectedSegment == s.id)
        setSelectedSegment(std::nullopt);
    ZoomPlanner::Edits edits = m_edits;
    edits.remove(s.id);
    // setEdits() returns early on equal edits and would then not rearrange the segments.
    if (edits == m_edits)
        arrangeSegments(); // a manual segment without an edit still leaves the list
    setEdits(edits);
}

// Returns the part of the content a zoom shows, in fractions of the content. With content filling
// a 1920 by 1080 canvas, scale 2 and focus (0.1, 0.5), the view is 960 by 540; its left edge would
// be at -288 and is held at 0, its top is 270, giving (0, 0.25, 0.5, 0.5).
QRectF RecordingEditorModel::visibleContentRect(double scale, QPointF focus) const
{
    const CanvasLayout layout = CanvasLayout::make(m_clip.pixelSize, m_look, ExportResolution::fullHD);
    const QRectF c = layout.content;
    const QSizeF canvas = layout.canvas;
    if (c.width() <= 0 || c.height() <= 0)
        return {0, 0, 1, 1};
    // Scales below 1 count as 1, so the view cannot be larger than the canvas and the clamping
    // below has a valid range.
    const double z = std::max(scale, 1.0);
    const QSizeF view(canvas.width() / z, canvas.height() / z);
    // Top-left origin throughout: the content's y grows downwards like the focus's.
    const QPointF p(c.left() + focus.x() * c.width(), c.top() + focus.y() * c.height());
    const double ox = std::max(0.0, std::min(p.x() - view.width() / 2, canvas.width() - view.width()));
    const double oy = std::max(0.0, std::min(p.y() - view.height() / 2, canvas.height() - view.height()));
    const QRectF normalised((ox - c.left()) / c.width(), (oy - c.top()) / c.height(), view.width() / c.width(),
                            view.height() / c.height());
    // The view may reach past the content into the canvas around it, so the overhang is cut. If
    // nothing of the content is left, the whole of it is returned.
    const QRectF clipped = normalised.intersected(QRectF(0, 0, 1, 1));
    return clipped.isEmpty() ? QRectF(0, 0, 1, 1) : clipped;
}
