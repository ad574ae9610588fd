#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <QImage>
#include <QObject>

class RecordingRenderer;

// Plays one raw recording through the styled renderer for the editor: what the editor model asks
// of a player. Main thread only. Frames come out as `frameShown`; the surface paints the newest.
class PreviewPlayer : public QObject {
    Q_OBJECT
public:
    enum class Status { paused, waiting, playing };
    Q_ENUM(Status)

    using QObject::QObject;

    // 0 while paused, else the playback speed.
    virtual double rate() const = 0;
    virtual void setRate(double rate) = 0;
    void play() { setRate(1); }
    void pause() { setRate(0); }
    virtual Status status() const = 0;
    // Seconds of the movie; not finite while nothing is known.
    virtual double currentTime() const = 0;
    // Frame-exact. `done` runs on the main thread once the frame at `t` has been shown, or with false
    // when a later seek or removal overtook it.
    virtual void seek(double t, std::function<void(bool finished)> done) = 0;
    // Playback stops there (and reports the end); none plays to the movie's end.
    virtual void setForwardEnd(std::optional<double> t) = 0;
    // The renderer every following frame goes through; the frame showing is drawn again with it.
    virtual void setRenderer(std::shared_ptr<const RecordingRenderer> renderer) = 0;
    virtual bool hasItem() const = 0;
    // Stops for good: no more frames, times or ends.
    virtual void removeItem() = 0;

signals:
    // Every 1/30 s while playing, and after each seek.
    void timeChanged(double seconds);
    void reachedEnd();
    void statusChanged(PreviewPlayer::Status status);
    void frameShown(const QImage &frame);
};
