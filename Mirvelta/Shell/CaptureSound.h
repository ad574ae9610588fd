#pragma once

#include <functional>

// The shutter played after a capture has been delivered. Callers play it only while the app's own
// setting is on; it honours the desktop's switch for event sounds and stays silent while the
// screen is recorded.
namespace CaptureSound {

void play();

// Replaces what play() does (tests count plays instead of hearing them); empty restores the sound.
void setPlayer(std::function<void()> player);

} // namespace CaptureSound
