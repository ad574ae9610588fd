#pragma once

#include "WindowListWatcher.h"

// A window list that changes when the test says so.
class FakeWindowListWatcher : public WindowListWatcher {
public:
    void start() override { m_watching = true; }
    void stop() override { m_watching = false; }
    bool isWatching() const override { return m_watching; }

private:
    bool m_watching = false;
};
