#pragma once

// The left-right resize cursor over one drag handle. Each handle puts at most one cursor on the
// application's cursor stack and takes off only what it put there, so handles side by side never
// unbalance the stack, and a handle that goes away under the pointer never leaves its cursor behind.
class ResizeCursor {
public:
    ResizeCursor() = default;
    ResizeCursor(const ResizeCursor &) = delete;
    ResizeCursor &operator=(const ResizeCursor &) = delete;
    ~ResizeCursor() { disappear(); }

    void hover(bool inside);
    // The handle leaves the screen.
    void disappear();
    bool isPushed() const { return m_pushed; }

private:
    bool m_pushed = false;
};
