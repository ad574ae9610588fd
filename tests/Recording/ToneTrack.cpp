/*
 * Turns a movie's audio into samples per stream and measures a steady tone in them. `decodeSound`
 * fills one track for each audio stream as its decoder opens and its frames arrive. `measureTone`
 * takes such a track, trims it to its loud part, and from that works out the offsets to the first
 * and last frames, the longest silence and the phase slip. `toneShare` works alone, on a bare run
 * of samples, and both measurements assume 48000 samples a second.
 */
#include "ToneTrack.h"

#include "MovieDecoding.h"

#include <algorithm>
#include <complex>
#include <map>

std::vector<SoundTrack> decodeSound(const QString &path)
{
    std::vector<SoundTrack> tracks;
    std::map<unsigned, size_t> trackOf;
    decodeFrames(
        path, AVMEDIA_TYPE_AUDIO,
        [&](unsigned stream, const AVCodecParameters &p) {
            // Taken before the push, so the size is the index the new track gets.
            trackOf[stream] = tracks.size();
            tracks.push_back({p.ch_layout.nb_channels, NAN, {}});
        },
        [&](unsigned stream, const AVFrame &frame, double time) {
            SoundTrack &track = tracks[trackOf[stream]];
            if (std::isnan(track.start))
                track.start = time;
            // Only the first plane is read, as floats, so the samples must be 32-bit floating
            // point, with each channel in its own plane if there are several.
            const auto *samples = reinterpret_cast<const float *>(frame.data[0]);
            track.samples.insert(track.samples.end(), samples, samples + frame.nb_samples);
        });
    return tracks;
}

double toneShare(const std::vector<float> &s, double hz)
{
    const double w = 2 * M_PI * hz / 48000;
    double a = 0, b = 0, power = 0;
    for (float x : s) {
        const double c = x + 2 * std::cos(w) * a - b;
        b = a;
        a = c;
        power += double(x) * x;
    }
    // The squared magnitude at `hz`. The scaling below makes a pure tone of any amplitude come out
    // near 1, and silence gives 0 instead of a division by zero.
    const double magnitude = a * a + b * b - 2 * std::cos(w) * a * b;
    return power > 0 ? 2 * magnitude / (power * double(s.size())) : 0;
}

ToneFigures measureTone(const SoundTrack &sound, double firstFrame, double lastFrame)
{
    constexpr int rate = 48000, block = rate / 50;
    const std::vector<float> &x = sound.samples;
    // The tone (amplitude 0.5) begins and ends where it is loud: the encoder leaves a faint noise
    // around its ends, but silence within is silent.
    const auto loud = [&](size_t i) { return std::abs(x[i]) > 0.25f; };
    const auto silent = [&](size_t i) { return std::abs(x[i]) < 0.01f; };
    size_t first = 0, last = x.size();
    while (first < last && !loud(first))
        ++first;
    while (last > first && !loud(last - 1))
        --last;
    ToneFigures f;
    if (first == last)
        return f;
    f.start = sound.start + double(first) / rate - firstFrame;
    // Negative when the sound runs on past the last frame.
    f.end = lastFrame - (sound.start + double(last) / rate);
    size_t run = 0, longest = 0;
    for (size_t i = first; i < last; ++i) {
        // At 441 Hz and amplitude 0.5 a zero crossing keeps at most one sample this low, so longer
        // runs are real gaps.
        run = silent(i) ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    f.gap = double(longest) / rate;
    // Measured at each sample's place in the track, an unbroken tone keeps one phase in every block.
    const double w = 2 * M_PI * toneHz / rate;
    std::vector<double> phases;
    std::complex<double> mean;
    for (size_t b = first; b + block <= last; b += block) {
        std::complex<double> a;
        for (size_t i = b; i < b + block; ++i)
            a += double(x[i]) * std::polar(1.0, -w * double(i));
        phases.push_back(std::arg(a));
        // Averaging unit vectors, not angles, keeps phases on either side of the half-turn from
        // cancelling out.
        mean += std::polar(1.0, phases.back());
    }
    f.slip = 0;
    // The remainder takes the short way round: 3.1 and -3.1 rad are 0.083 rad apart, or 0.013
    // cycles, not 6.2 rad.
    for (const double phase : phases)
        f.slip = std::max(f.slip, std::abs(std::remainder(phase - std::arg(mean), 2 * M_PI)) / (2 * M_PI));
    return f;
}
