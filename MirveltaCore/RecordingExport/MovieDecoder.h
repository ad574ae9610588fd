#pragma once

#include "RecordingExport/FrameConversion.h"

#include <functional>
#include <optional>
#include <QSize>
#include <QString>
#include <vector>

// The video of one movie file, decoded in order with exact seeks, for one thread at a time: the
// export, the editor's player and its frame grabs each have their own.
class MovieDecoder {
public:
    struct Decoded {
        FrameConversion::Frame frame;
        double time = 0; // seconds
    };

    // False (logged) when the file has no decodable video. `threads` as for openDecoder.
    bool open(const QString &path, int threads = 0);
    bool isOpen() const { return m_decoder != nullptr; }
    double duration() const { return m_duration; }
    // The indexes of the file's sound streams.
    std::vector<int> soundStreams() const;
    // The last `next()` or `frameAt()` gave nothing because decoding failed, not at the end.
    bool failed() const { return m_failed; }
    QSize size() const;

    // The next frame in presentation order; nothing at the end or on an error (logged).
    std::optional<Decoded> next();
    // The last frame at or before `t` (the first frame when `t` precedes them all). With a
    // tolerance, the key frame the seek lands on is taken when it lies within it. `next()` goes on
    // after the frame returned. `cancelled` is asked before each frame is decoded; once it answers
    // true the search ends without a frame (a cancelled request may have a key interval to go).
    std::optional<Decoded> frameAt(double t, double tolerance = 0, const std::function<bool()> &cancelled = {});
    // The time of the frame that `next()` gives after `frameAt`, when already known.
    std::optional<double> followingTime() const
    {
        return m_peeked ? std::optional<double>(m_peeked->time) : std::nullopt;
    }

private:
    FrameConversion::Input m_input;
    FrameConversion::Codec m_decoder;
    FrameConversion::Packet m_packet;
    int m_stream = -1;
    double m_duration = 0;
    bool m_drained = false;
    bool m_failed = false;
    std::optional<Decoded> m_peeked;
};
