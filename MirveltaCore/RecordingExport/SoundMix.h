#pragma once

#include <memory>
#include <QString>
#include <vector>

// The recorded sound tracks of a raw movie mixed into one 48 kHz stereo track, interleaved, read
// piece by piece from a start time on: what the export writes and what the editor's player plays.
// Tracks are placed by their timestamps, so one starting late or with gaps keeps its place; the
// sum is held at full scale. Blocks on the file: use it off the main thread.
class SoundMix {
public:
    static constexpr int sampleRate = 48000;

    // Throws RecordingFailure(exportFailed), logged, when a track cannot be decoded.
    SoundMix(const QString &path, const std::vector<int> &streams, double start);
    ~SoundMix();
    SoundMix(const SoundMix &) = delete;
    SoundMix &operator=(const SoundMix &) = delete;

    // The next `frames` stereo frames appended to `out`; silence past the sound's end. Throws as the
    // constructor when the file cannot be read on.
    void read(size_t frames, std::vector<float> &out);
    // Whether every track gave sound so far.
    bool everyTrackHeard() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
