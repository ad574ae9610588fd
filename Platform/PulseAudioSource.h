#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <QString>
#include <thread>

// Sound from a PulseAudio source (the default output's monitor for system sound, the default input
// for the microphone) as 48 kHz float samples, read on a thread of its own in pieces of about 10 ms.
// Each piece comes with the monotonic time of its first sample, counted from the first sample read
// (see SampleClock).
class PulseAudioSource {
public:
    static constexpr const char *systemSound = "@DEFAULT_MONITOR@";
    static constexpr const char *microphone = "@DEFAULT_SOURCE@";

    // Called on the source's thread: interleaved samples, frames, time of the first frame.
    using Delivery = std::function<void(const float *samples, int frames, double time)>;

    PulseAudioSource(QString device, int channels, Delivery deliver);
    ~PulseAudioSource();

    // Connects to the server; false (logged) when the source cannot be read.
    bool open();
    void start();
    // Waits until the sound delivered reaches `until` (monotonic seconds) and its times have
    // settled, at most until `deadline`; false when it did not. Sound can begin a good while after
    // start(): a monitor's sink may have rendered seconds ahead before it was connected.
    bool waitForSound(double until, double deadline);
    void stop();

private:
    void run();

    QString m_device;
    int m_channels;
    Delivery m_deliver;
    struct Connection;
    std::unique_ptr<Connection> m_connection;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
