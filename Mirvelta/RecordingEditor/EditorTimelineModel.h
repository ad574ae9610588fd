/*
 * Adapts a RecordingEditorModel to the TimelineModel interface, so that widgets depend on the
 * interface alone. Being a QObject as well gives it the changed() signal that observe() connects
 * to; after it, observers read the values they need through the getters.
 */
#pragma once

#include "RecordingEditor/TimelineModel.h"

#include <QObject>

// A forward declaration is enough here because the class is used only by reference; code that
// calls into it needs the full header.
class RecordingEditorModel;

// The editor model as the timeline, the focus picker and the editor's controls see it.
class EditorTimelineModel : public QObject, public TimelineModel {
    Q_OBJECT
public:
    // The parent owns this adapter in the usual Qt way, but the model is not owned and must
    // outlive its use here.
    explicit EditorTimelineModel(RecordingEditorModel &model, QObject *parent = nullptr);

    // Gives a mutable model even from a const adapter, since constness does not extend through the
    // reference.
    RecordingEditorModel &model() const { return m_model; }

    QMetaObject::Connection observe(QObject *receiver, std::function<void()> onChange) override;

    const RecordedClip &clip() const override;
    double duration() const override;
    double currentTime() const override;
    double trimStart() const override;
    double trimEnd() const override;
    bool isPlaying() const override;
    QList<QImage> filmstrip() const override;
    QList<ZoomSegment> segments() const override;
    std::optional<int> selectedSegment() const override;
    void setSelectedSegment(std::optional<int> id) override;
    RecordingLook look() const override;
    void setLook(const RecordingLook &look) override;
    ZoomPlanner::Edits edits() const override;
    void setEdits(const ZoomPlanner::Edits &edits) override;
    std::optional<double> exportProgress() const override;
    QString exportedFile() const override;

    // A default argument is chosen by the static type at the call, so this one should match the
    // one in TimelineModel.
    void seek(double time, bool playWhenDone = false) override;
    void pause() override;
    void togglePlay() override;
    void setTrimStart(double time) override;
    void setTrimEnd(double time) override;

    bool isActive(const ZoomSegment &segment) const override;
    bool isRemoved(const ZoomSegment &segment) const override;
    double scale(const ZoomSegment &segment) const override;
    std::pair<double, double> room(const ZoomSegment &segment) const override;
    void move(const ZoomSegment &segment, double start) override;
    void setStart(double time, const ZoomSegment &segment) override;
    void setEnd(double time, const ZoomSegment &segment) override;
    std::optional<ZoomSegment> addZoom(double time) override;
    void deleteSegment(const ZoomSegment &segment) override;
    void setRemoved(bool removed, const ZoomSegment &segment) override;
    void setScale(std::optional<double> scale, const ZoomSegment &segment) override;
    std::optional<QPointF> focus(const ZoomSegment &segment) const override;
    void setFocus(std::optional<QPointF> focus, const ZoomSegment &segment) override;
    QRectF visibleContentRect(double scale, QPointF focus) const override;
    QPointF pointer(double time) const override;
    QFuture<QImage> frame(double time, int width) override;

    void exportVideo(bool choosingFile) override;
    void cancelExport() override;

signals:
    // Carries no hint of what changed, so observers have to read again whatever they show.
    void changed();

private:
    // A reference cannot be pointed elsewhere, so an adapter serves one editor model for its whole
    // life.
    RecordingEditorModel &m_model;
};
