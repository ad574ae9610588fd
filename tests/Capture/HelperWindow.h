#pragma once

#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <QProcess>
#include <QRect>
#include <QStringList>

// A window of the helper program, mapped by a process of its own (so it is not ours), closed
// with the object.
class HelperWindow {
public:
    // `geometry` in root pixels; `options` as the helper takes them.
    explicit HelperWindow(const QRect &geometry, const QStringList &options = {});
    ~HelperWindow();

    uint32_t id() const { return m_id; }
    qint64 pid() const { return m_process->processId(); }

private:
    std::unique_ptr<QProcess> m_process;
    uint32_t m_id = 0;
};

// A compositing manager running for the life of the object.
class Compositor {
public:
    Compositor();
    ~Compositor();

private:
    std::unique_ptr<QProcess> m_process;
};

// Sets or removes a cardinal property of a window (through a connection of the test's own).
void setWindowCardinal(uint32_t window, const char *property, std::optional<uint32_t> value);
// The window manager's _NET_ACTIVE_WINDOW; 0 when none.
uint32_t activeWindow();
// Whether the server shows the window: it and its ancestors are mapped.
bool isViewable(uint32_t window);
// Root pixels of a window's client area.
QRect clientGeometry(uint32_t window);
// Returns once the window manager handles new windows (it may drop the first map requests while
// it starts).
void waitForWindowManager();
// Blocks until the server has handled everything sent to it so far, by anyone.
void waitForServer();

// Tests on the real X server: the system's window server, no capturable own windows.
class OnX11 : public ::testing::Test {
protected:
    void SetUp() override;
};
