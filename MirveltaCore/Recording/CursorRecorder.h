#pragma once

#include "Recording/CursorRecording.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>

// What the desktop says about typing at one look sample.
struct TypingState {
    double keyIdle = 1e9; // seconds since the last key went down
    double pointerIdle = 1e9; // seconds since the pointer last moved or a button went down
    bool shortcutHeld = false; // Ctrl, Alt or Super is down now
    bool navigationKeyDown = false; // an arrow, space, return, enter, escape, tab, page or F key
};

// The cursor showing at one look sample: a key equal for equal appearances, and how to draw it
// when the appearance is new.
struct CursorAppearance {
    uint64_t key = 0;
    std::function<std::optional<CursorShape>()> draw;
};

// Builds the cursor's look tracks while a recording runs, at most 30 samples a second: the scale,
// whether typing hides the cursor, which of at most 64 shapes shows, and the button releases.
// Times are monotonic seconds. One thread at a time.
class CursorRecorder {
public:
    static constexpr double interval = 1.0 / 30;
    static constexpr size_t maxShapes = 64;

    explicit CursorRecorder(double systemSize = 1) : m_systemSize(systemSize) {}

    // `pixelsPerPoint`: recorded pixels per point of the recorded area. `appearance` none when no
    // cursor can be read.
    void sample(double t, double pixelsPerPoint, const TypingState &typing,
                const std::optional<CursorAppearance> &appearance);
    void release(double t) { m_recording.releases.push_back(t); }

    const CursorRecording &recording() const { return m_recording; }

private:
    void noteHiding(double t, double elapsed, bool first, const TypingState &typing);

    CursorRecording m_recording;
    std::unordered_map<uint64_t, int> m_known;
    double m_lastLook = -1e300;
    double m_systemSize;
    bool m_hidden = false;
    bool m_heldShortcut = false;
};
