/*
 * Forwards the TimelineModel interface to a RecordingEditorModel and caches nothing, so a getter
 * gives the editor model's present value. Calls go straight through, apart from small conversions
 * of the exported path and the room. In the other direction, the editor model's separate change
 * signals are merged into changed(), which observe() hands on to the widgets. A setter here emits
 * nothing itself; observers hear of a write only when the editor model signals it.
 */
#include "RecordingEditor/EditorTimelineModel.h"

#include "RecordingEditor/RecordingEditorModel.h"

EditorTimelineModel::EditorTimelineModel(RecordingEditorModel &model, QObject *parent) : QObject(parent), m_model(model)
{
    using M = RecordingEditorModel;
    // Signals are connected to a signal, so each one re-emits changed(). Observers of a property
    // whose signal is not listed here are not told when it changes. The braced list also needs all
    // entries to have the same member pointer type.
    for (auto signal : {&M::lookChanged, &M::segmentsChanged, &M::editsChanged, &M::selectedSegmentChanged,
                        &M::trimChanged, &M::filmstripChanged, &M::previewAspectChanged, &M::currentTimeChanged,
                        &M::isPlayingChanged, &M::exportProgressChanged, &M::exportedFileChanged})
        connect(&model, signal, this, &EditorTimelineModel::changed);
}

// The receiver is the connection's context, so Qt drops the connection when it is destroyed. The
// returned handle allows an earlier disconnect.
QMetaObject::Connection EditorTimelineModel::observe(QObject *receiver, std::function<void()> onChange)
{
    return connect(this, &EditorTimelineModel::changed, receiver, std::move(onChange));
}

const RecordedClip &EditorTimelineModel::clip() const { return m_model.clip(); }
double EditorTimelineModel::duration() const { return m_model.duration(); }
double EditorTimelineModel::currentTime() const { return m_model.currentTime(); }
double EditorTimelineModel::trimStart() const { return m_model.trimStart(); }
double EditorTimelineModel::trimEnd() const { return m_model.trimEnd(); }
bool EditorTimelineModel::isPlaying() const { return m_model.isPlaying(); }
// QList and QImage share their data implicitly, so returning the strip by value does not copy
// pixels.
QList<QImage> EditorTimelineModel::filmstrip() const { return m_model.filmstrip(); }
QList<ZoomSegment> EditorTimelineModel::segments() const { return m_model.segments(); }
std::optional<int> EditorTimelineModel::selectedSegment() const { return m_model.selectedSegment(); }
void EditorTimelineModel::setSelectedSegment(std::optional<int> id) { m_model.setSelectedSegment(id); }
RecordingLook EditorTimelineModel::look() const { return m_model.look(); }
void EditorTimelineModel::setLook(const RecordingLook &look) { m_model.setLook(look); }
// Returns a copy: changing it does nothing until it is passed to setEdits(), as
// EditorControlActions::setHoldDuration() does.
ZoomPlanner::Edits EditorTimelineModel::edits() const { return m_model.edits(); }
void EditorTimelineModel::setEdits(const ZoomPlanner::Edits &edits) { m_model.setEdits(edits); }
std::optional<double> EditorTimelineModel::exportProgress() const { return m_model.exportProgress(); }
// No exported file becomes an empty string, which revealExported() tests for before it opens the
// file manager.
QString EditorTimelineModel::exportedFile() const { return m_model.exportedFile().value_or(QString()); }

void EditorTimelineModel::seek(double time, bool playWhenDone) { m_model.seek(time, playWhenDone); }
void EditorTimelineModel::pause() { m_model.pause(); }
void EditorTimelineModel::togglePlay() { m_model.togglePlay(); }
void EditorTimelineModel::setTrimStart(double time) { m_model.setTrimStart(time); }
void EditorTimelineModel::setTrimEnd(double time) { m_model.setTrimEnd(time); }

bool EditorTimelineModel::isActive(const ZoomSegment &segment) const { return m_model.isActive(segment); }
bool EditorTimelineModel::isRemoved(const ZoomSegment &segment) const { return m_model.isRemoved(segment); }
double EditorTimelineModel::scale(const ZoomSegment &segment) const { return m_model.scale(segment); }

// The lower bound goes first and the upper second; setHoldDuration() takes the second as the
// latest end, so the order matters.
std::pair<double, double> EditorTimelineModel::room(const ZoomSegment &segment) const
{
    const RecordingEditorModel::ClosedRange r = m_model.room(segment);
    return {r.lower, r.upper};
}

void EditorTimelineModel::move(const ZoomSegment &segment, double start) { m_model.move(segment, start); }
void EditorTimelineModel::setStart(double time, const ZoomSegment &segment) { m_model.setStart(time, segment); }
void EditorTimelineModel::setEnd(double time, const ZoomSegment &segment) { m_model.setEnd(time, segment); }
// Empty when no zoom was added; addZoomAtPlayhead() then leaves the playhead where it is.
std::optional<ZoomSegment> EditorTimelineModel::addZoom(double time) { return m_model.addZoom(time); }
void EditorTimelineModel::deleteSegment(const ZoomSegment &segment) { m_model.deleteSegment(segment); }

void EditorTimelineModel::setRemoved(bool removed, const ZoomSegment &segment) { m_model.setRemoved(removed, segment); }

// The optional is passed on as it is, so an empty scale stays distinct from any number.
void EditorTimelineModel::setScale(std::optional<double> scale, const ZoomSegment &segment)
{
    m_model.setScale(scale, segment);
}

std::optional<QPointF> EditorTimelineModel::focus(const ZoomSegment &segment) const { return m_model.focus(segment); }

void EditorTimelineModel::setFocus(std::optional<QPointF> focus, const ZoomSegment &segment)
{
    m_model.setFocus(focus, segment);
}

// FocusPicker multiplies the result by the picture's width and height, so it is in fractions of
// the picture, not pixels.
QRectF EditorTimelineModel::visibleContentRect(double scale, QPointF focus) const
{
    return m_model.visibleContentRect(scale, focus);
}

QPointF EditorTimelineModel::pointer(double time) const { return m_model.pointer(time); }
// The future may end cancelled or without a result, and FocusPicker::load() checks for both before
// reading it.
QFuture<QImage> EditorTimelineModel::frame(double time, int width) { return m_model.frame(time, width); }
void EditorTimelineModel::exportVideo(bool choosingFile) { m_model.exportMovie(choosingFile); }
void EditorTimelineModel::cancelExport() { m_model.cancelExport(); }
