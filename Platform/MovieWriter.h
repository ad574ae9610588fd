#pragma once

#include <cstdint>
#include <memory>
#include <QSize>
#include <QString>

struct AVFrame;

// Writes a raw recording: H.264 video on a 1/600 s clock and up to two AAC tracks at 48 kHz (system
// sound in stereo, microphone in mono) into a QuickTime movie. The movie is fragmented: its index
// grows with every fragment instead of waiting for the end, so a file cut off by a crash, a kill or
// a full disk plays up to its last whole fragment. Used by one thread at a time.
class MovieWriter {
public:
    enum Track { systemSound, microphone, trackCount };
    static constexpr int sampleRate = 48000;
    static int channels(Track track) { return track == systemSound ? 2 : 1; }

    MovieWriter();
    ~MovieWriter();
    MovieWriter(const MovieWriter &) = delete;
    MovieWriter &operator=(const MovieWriter &) = delete;

    // Creates the file and writes its header. A track that cannot be added is left out (logged).
    // False with `error` set when the movie cannot be written at all.
    bool open(const QString &path, QSize size, bool systemSound, bool microphone, QString *error);
    bool hasTrack(Track track) const;
    QSize size() const;

    // Runs the video encoder on black frames until its pipeline is full, so that its threads and
    // memory are ready before the first real frame; nothing of them reaches the file, and the
    // first real frame starts the movie with a key frame. Before any writeVideo().
    bool warmUp();
    // One yuv420p frame (BT.709, limited range) at `ticks` 1/600 s after the first frame.
    bool writeVideo(const AVFrame *frame, int64_t ticks);
    // Interleaved float samples whose first one belongs at `position` samples after the first
    // frame. Gaps longer than the drift allowance become silence, overlaps are cut, so a track's
    // time never goes back.
    bool writeAudio(Track track, const float *samples, int frames, int64_t position);
    // Samples accepted into `track` so far: where the next contiguous sample belongs.
    int64_t audioPosition(Track track) const;

    // Ticks of the last video frame the encoder gave back; -1 before the first. The encoder holds
    // the last few frames sent until more follow, and the writer the last one it got: a frame is
    // in the movie once a later one came back.
    int64_t videoTicksOut() const;
    // Puts everything the encoders gave so far into the file as one whole fragment; false when the
    // file could not take it.
    bool flushFragment();
    // Flushes every encoder and writes the trailer; false when that failed.
    bool finish();
    // Closes the file as it stands after a failure, writing nothing more: bytes still buffered
    // would land after a cut made to the file meanwhile.
    void abandon();

private:
    struct Private;
    std::unique_ptr<Private> d;
};
