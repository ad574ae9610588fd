#pragma once

#include "PreviewPlayer.h"

#include <vector>

// A player whose seeks finish only when the test says so, and which remembers what it was asked.
class FakePreviewPlayer : public PreviewPlayer {
public:
    double playerRate = 0;
    double time = 0;
    std::vector<double> seeks;
    std::vector<std::function<void(bool)>> waiting;
    std::optional<double> forwardEnd;
    int renderers = 0;
    bool item = true;

    double rate() const override { return playerRate; }
    void setRate(double r) override { playerRate = r; }
    Status status() const override { return playerRate > 0 ? Status::playing : Status::paused; }
    double currentTime() const override { return time; }
    void seek(double t, std::function<void(bool)> done) override
    {
        seeks.push_back(t);
        waiting.push_back(std::move(done));
    }
    void setForwardEnd(std::optional<double> t) override { forwardEnd = t; }
    void setRenderer(std::shared_ptr<const RecordingRenderer>) override { ++renderers; }
    bool hasItem() const override { return item; }
    void removeItem() override { item = false; }

    // Finishes the oldest seek still running, as the real player does from its loop.
    void finishSeek()
    {
        auto done = waiting.front();
        waiting.erase(waiting.begin());
        time = seeks[seeks.size() - waiting.size() - 1];
        done(true);
    }
};
