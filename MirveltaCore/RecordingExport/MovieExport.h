#pragma once

#include "RecordingExport/FrameConversion.h"
#include "RecordingExport/RecordingRenderer.h"

#include <atomic>
#include <memory>
#include <optional>
#include <QString>
#include <stop_token>

// Writes the styled recording as an MP4: the raw movie decoded, every frame at 60 per second drawn
// by the renderer, converted and encoded (H.264, HEVC above 4096 × 2304), the recorded audio
// tracks mixed into one AAC track. Decoding, drawing (several frames at once), encoding and the
// sound run side by side.
class MovieExport {
public:
    // Thrown when the stop token was triggered; the file at `to` is gone by then.
    struct Cancelled {};

    struct Range {
        double start = 0;
        double end = 0;
    };

    // Throws RecordingFailure(exportFailed) when the movie cannot be made, including when the raw
    // movie has sound that cannot be read; the file at `to` is removed. Blocks: call it off the
    // main thread. `range` of the raw clip, none for all of it; the renderer's time offset is set
    // to its start.
    void run(const QString &source, std::optional<Range> range, RecordingRenderer renderer, const QString &to,
             std::stop_token stop);

    // 0…1, readable from any thread while `run` works; exactly 1 only once the file is complete.
    double fraction() const;

    // Seconds spent per stage in the last run, for measuring.
    struct Timings {
        double decode = 0, convertIn = 0, compose = 0, convertOut = 0, encode = 0, audio = 0;
        // Seconds the encoder waited for drawn frames, and the frames' hand-out for room in the queue.
        double encoderWait = 0, handOutWait = 0;
    };
    Timings timings() const { return m_timings; }

    // The export's video encoder for frames of `size`, opened; its settings live here alone, so the
    // encoder can be measured on its own. Throws RecordingFailure(exportFailed).
    static FrameConversion::Codec openVideoEncoder(QSize size, bool hevc, bool globalHeader);


private:
    std::atomic<int> m_done{0};
    std::atomic<int> m_total{0};
    std::atomic<bool> m_finished{false};
    Timings m_timings;
};
