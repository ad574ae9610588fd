#pragma once

#include "ButtonGrab.h"

#include <memory>
#include <QPoint>
#include <QString>

// A passive synchronous grab of every pointer button but the wheel's on the root window. Each press freezes the
// pointer until `decide` answers on the grab's own thread: a press let through is replayed to the
// window under the pointer, a dropped one keeps the pointer ours (asynchronously) until every button
// is up, so its drags and release are dropped too. The wheel (buttons 4 to 7) is never grabbed.
// When no answer comes within `answerLimit`, the press is replayed and the grab given up, so that a
// stalled thread never freezes the desktop's pointer; the server ends the grab if the process dies.
class X11ButtonGrab : public ButtonGrab {
public:
    static constexpr int answerLimitMilliseconds = 200;

    // Null with `error` set when there is no X server or another client holds a button (BadAccess).
    static std::unique_ptr<X11ButtonGrab> install(Decide decide, Lost lost, QString *error = nullptr);
    void stop() override;
    ~X11ButtonGrab() override;

    X11ButtonGrab(const X11ButtonGrab &) = delete;
    X11ButtonGrab &operator=(const X11ButtonGrab &) = delete;

    struct State;

private:
    explicit X11ButtonGrab(std::shared_ptr<State> state);
    std::shared_ptr<State> m_state;
};
