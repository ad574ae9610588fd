#pragma once

#include <functional>
#include <QPoint>

// Every pointer button press anywhere on the desktop, each held back until `Decide` says whether
// it reaches the window under the pointer or is dropped (with its drags and release). The wheel
// is never held back. A grab that waits too long for an answer lets the press through and gives
// itself up, so that a stalled thread never freezes the desktop's pointer.
class ButtonGrab {
public:
    enum class Kind { press, release, drag };
    // Button numbers: 0 left, 1 right, 2 middle, the device's own number from 8 on.
    // Runs on the grab's thread for every button event the grab sees; true drops the event. It
    // must never wait for other work.
    using Decide = std::function<bool(Kind kind, int button, QPoint rootPixel)>;
    // Runs on the grab's thread once the grab was given up after a missed answer.
    using Lost = std::function<void()>;

    virtual ~ButtonGrab() = default;
    // Gives the buttons back and ends the grab's threads; safe to call more than once.
    virtual void stop() = 0;
};
