#pragma once
// The sound tracks of a movie decoded, and how a steady tone came out in one.
#include <cmath>
#include <QString>
#include <vector>

constexpr int toneHz = 441;

struct SoundTrack {
    int channels = 0;
    double start = NAN; // movie time of the first sample
    std::vector<float> samples; // the first channel
};

// Every sound track of the movie, in stream order.
std::vector<SoundTrack> decodeSound(const QString &path);

// Strength of `hz` in the samples, relative to their power (Goertzel).
double toneShare(const std::vector<float> &s, double hz);

// How a steady tone came out in a sound track, against the movie's first and last frames: seconds
// from the first frame to the first sound and from the last sound to the last frame, the longest
// silence between, and how far (in cycles) the tone's phase strays from an unbroken tone's, which
// shows a cut or an insertion even where nothing is silent. NaN without any sound.
struct ToneFigures {
    double start = NAN, end = NAN, gap = NAN, slip = NAN;
};

ToneFigures measureTone(const SoundTrack &sound, double firstFrame, double lastFrame);
