#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <QString>
#include <thread>
#include <vector>

// The editor player's sound: a raw movie's tracks, mixed as the export mixes them, played through
// PulseAudio from a thread of its own. While it plays, `clock()` says which moment of the movie is
// being heard: the clock the picture follows. Any thread may call it.
class PreviewSound {
public:
    PreviewSound(QString path, std::vector<int> streams);
    ~PreviewSound();
    PreviewSound(const PreviewSound &) = delete;
    PreviewSound &operator=(const PreviewSound &) = delete;

    // Plays from `t` of the movie; whatever played is dropped at once.
    void start(double t);
    void stop();
    // The movie's time being heard now; none while stopped or before the first sample is heard.
    std::optional<double> clock() const;
    // No server, no device or unreadable sound (logged): the player keeps time by itself.
    bool failed() const { return m_failed.load(); }

private:
    struct Loop;
    void run();

    const QString m_path;
    const std::vector<int> m_streams;
    std::unique_ptr<Loop> m_loop;
    std::atomic<bool> m_failed{false};
    std::thread m_thread;
};
