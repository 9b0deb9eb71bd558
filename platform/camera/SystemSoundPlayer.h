#pragma once

#include <cstdint>
#include <memory>

namespace platform {

using SystemSoundID = uint32_t;

// Short feedback sounds of the system, such as the one after a code has been read.
class SystemSoundPlayer {
public:
    // The vibration; on a machine that cannot vibrate, a short beep.
    static constexpr SystemSoundID vibrate = 4095;

    virtual ~SystemSoundPlayer() = default;
    // Returns at once; the sound plays in the background, or not at all where there is no
    // sound output.
    virtual void playSystemSound(SystemSoundID sound) = 0;
};

// The process's player: a GStreamer beep unless replaced (tests put a recorder here).
std::shared_ptr<SystemSoundPlayer> systemSoundPlayer();
// An empty pointer restores the default player.
void setSystemSoundPlayer(std::shared_ptr<SystemSoundPlayer> player);

} // namespace platform
