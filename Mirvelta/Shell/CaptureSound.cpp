#include "Shell/CaptureSound.h"

#include "EventSound.h"
#include "Localization/Localization.h"

namespace {

std::function<void()> &player()
{
    static std::function<void()> p;
    return p;
}

} // namespace

namespace CaptureSound {

void setPlayer(std::function<void()> p) { player() = std::move(p); }

void play()
{
    if (EventSound::hushed())
        return;
    if (player()) {
        player()();
        return;
    }
    // No sound theme or device: silence, without a message.
    if (EventSound::enabled())
        EventSound::play("screen-capture", L("截图"));
}

} // namespace CaptureSound
