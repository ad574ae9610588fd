/*
 * Turns repeated looks at the desktop into change lists, adding an entry only when a value differs
 * from the last one stored. Each accepted look updates the scale, then the hiding, then the shape,
 * so a look without an appearance still records the first two.
 */
#include "Recording/CursorRecorder.h"

#include <algorithm>
#include <cmath>

void CursorRecorder::sample(double t, double pixelsPerPoint, const TypingState &typing,
                            const std::optional<CursorAppearance> &appearance)
{
    const double elapsed = t - m_lastLook;
    if (elapsed < interval)
        return;
    const bool first = m_lastLook == -1e300;
    m_lastLook = t;

    const double s = pixelsPerPoint * m_systemSize;
    // Compared with the last stored scale, not the last seen, so slow drift still gets recorded:
    // after 2.0, 2.008 is skipped and 2.012 is stored.
    if (m_recording.scale.empty()
        || std::abs(m_recording.scale.back().value - s) > 0.005 * m_recording.scale.back().value)
        m_recording.scale.push_back({t, s});

    noteHiding(t, elapsed, first, typing);

    if (!appearance)
        return;
    int index = 0;
    if (const auto known = m_known.find(appearance->key); known != m_known.end()) {
        index = known->second;
    } else if (m_recording.shapes.size() < maxShapes) {
        std::optional<CursorShape> shape = appearance->draw ? appearance->draw() : std::nullopt;
        // A failed drawing is not remembered, so the same key is tried again at the next look.
        if (!shape)
            return;
        m_recording.shapes.push_back(std::move(*shape));
        index = int(m_recording.shapes.size()) - 1;
        m_known.emplace(appearance->key, index);
    } else {
        // New looks past the cap show as the shape that was showing.
        index = m_recording.shape.empty() ? 0 : m_recording.shape.back().value;
    }
    if (m_recording.shape.empty() || m_recording.shape.back().value != index)
        m_recording.shape.push_back({t, index});
}

void CursorRecorder::noteHiding(double t, double elapsed, bool first, const TypingState &typing)
{
    bool hidden = m_hidden;
    // The pointer was used after the last key, so the cursor shows again.
    if (typing.keyIdle > typing.pointerIdle) {
        hidden = false;
    } else {
        // The first sample never hides: a key pressed to start the recording is no typing.
        const double window = first ? -0.99 : std::min(1.0, elapsed) + 0.01;
        // Only a key pressed since the previous look counts: looks 0.04 s apart give a window of
        // 0.05 s. A shortcut held at the previous look also blocks hiding, as it may have been let
        // go since.
        if (typing.keyIdle <= window && !typing.shortcutHeld && !m_heldShortcut && !typing.navigationKeyDown)
            hidden = true;
    }
    if (hidden != m_hidden || m_recording.hidden.empty()) {
        m_hidden = hidden;
        m_recording.hidden.push_back({t, hidden});
    }
    m_heldShortcut = typing.shortcutHeld;
}
