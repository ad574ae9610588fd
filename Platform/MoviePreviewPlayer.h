#pragma once

#include "PreviewPlayer.h"

#include <QString>

// The editor's player over a raw movie: a decode thread of its own reads ahead and seeks exactly,
// the main thread keeps the clock (the sound's while it plays) and hands each due frame with the current renderer to a serial
// compositor. The last source frame is kept, so a new renderer redraws it without decoding.
class MoviePreviewPlayer : public PreviewPlayer {
    Q_OBJECT
public:
    static constexpr int readAhead = 8;

    // Shrunk source frames come in widths a rung apart (source width × rung^k): a zoom ramp then
    // shrinks to a few sizes, and each new size costs the scaler a new set-up. A rung above 0.9
    // keeps the renderer from shrinking the frame once more.
    static constexpr double conversionRung = 0.92;
    // The size a source frame is converted to when the renderer wants it at `wanted`.
    static QSize conversionSize(QSize source, QSize wanted);

    explicit MoviePreviewPlayer(const QString &path, QObject *parent = nullptr);
    ~MoviePreviewPlayer() override;

    // The movie's length; 0 when it cannot be read (logged).
    double duration() const;
    // Source frames decoded so far, for measuring.
    int decodedFrames() const;
    // The movie time of the frame shown last, for measuring.
    std::optional<double> shownTime() const;
    // The movie's time being heard while sound keeps the clock, for measuring.
    std::optional<double> soundTime() const;

    double rate() const override;
    void setRate(double rate) override;
    Status status() const override;
    double currentTime() const override;
    void seek(double t, std::function<void(bool finished)> done) override;
    void setForwardEnd(std::optional<double> t) override;
    void setRenderer(std::shared_ptr<const RecordingRenderer> renderer) override;
    bool hasItem() const override;
    void removeItem() override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
