#pragma once

#include <functional>
#include <memory>
#include <QImage>
#include <QSize>
#include <QString>

class MovieDecoder;

// Still frames of a movie for the filmstrip and the focus picker, on a decoder of its own (never
// the player's). One thread at a time; the caller runs it off the main thread.
class FrameGrabber {
public:
    explicit FrameGrabber(const QString &path);
    ~FrameGrabber();

    bool isOpen() const;
    // The frame at `t` within `tolerance` seconds, scaled to fit `bound` with its aspect kept (never
    // enlarged); null when it cannot be decoded, or once `cancelled` answers true (asked between
    // decoded frames).
    QImage frame(double t, QSize bound, double tolerance, const std::function<bool()> &cancelled = {});

private:
    std::unique_ptr<MovieDecoder> m_decoder;
};
