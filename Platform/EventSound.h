#pragma once

#include <optional>
#include <QByteArray>
#include <QString>

// Desktop event sounds, played through libcanberra from the freedesktop sound theme by event name.
namespace EventSound {

// Whether the desktop lets applications play event sounds: the XSETTINGS value
// Net/EnableEventSounds that settings daemons publish. Allowed when nobody publishes it.
bool enabled();

// Plays the event (such as "screen-capture") on the main thread, starting it again from the
// beginning when it still sounds. False when no sound could be started (no theme file, no device).
bool play(const char *eventID, const QString &description);

// While one lives the app plays no sound: a recording of the system's sound would hear it, and
// PulseAudio's monitor cannot leave one application out. From any thread.
class Hush {
public:
    Hush();
    ~Hush();
    Hush(const Hush &) = delete;
    Hush &operator=(const Hush &) = delete;
};
bool hushed();

// The whole-number setting `name` in the bytes of an _XSETTINGS_SETTINGS property; none when the
// bytes do not hold it (or are damaged).
std::optional<int> xsettingsInteger(const QByteArray &property, const QByteArray &name);

} // namespace EventSound
