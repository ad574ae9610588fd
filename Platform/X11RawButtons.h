#pragma once

#include <cstdint>
#include <vector>
#include <xcb/xcb.h>

// Pointer buttons pressed and released anywhere, as XInput 2 raw events on a connection of its
// own: unlike reading the button state now and then, no press is missed, however short, and a
// grab by another client does not hide it.
class X11RawButtons {
public:
    struct Edge {
        uint32_t button = 0; // as the device numbers it, before the pointer's button mapping
        bool pressed = false;
    };

    // Without XInput 2.2 (or an X server) it stays invalid, and says why in the log.
    X11RawButtons();
    ~X11RawButtons();
    X11RawButtons(const X11RawButtons &) = delete;
    X11RawButtons &operator=(const X11RawButtons &) = delete;

    bool isValid() const { return m_connection != nullptr; }
    // The edges that arrived since the last call, oldest first. Never waits.
    std::vector<Edge> take();

private:
    xcb_connection_t *m_connection = nullptr;
    uint8_t m_opcode = 0;
};
