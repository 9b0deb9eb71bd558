#pragma once

#include <cstdint>
#include <memory>

namespace platform {

// The sounds the app asks for, by the system's numbers.
enum class SystemSound : uint32_t {
    vibration = 4095, // on a machine that cannot vibrate, a short beep
};

// Short feedback sounds of the system, such as the one after a code has been read.
class SystemSoundPlayer {
public:
    virtual ~SystemSoundPlayer() = default;
    // Returns at once; the sound plays in the background, or not at all where there is no
    // sound output.
    virtual void playSystemSound(SystemSound sound) = 0;
};

// The process's player: a GStreamer beep unless replaced (tests put a recorder here).
std::shared_ptr<SystemSoundPlayer> systemSoundPlayer();
// An empty pointer restores the default player.
void setSystemSoundPlayer(std::shared_ptr<SystemSoundPlayer> player);

} // namespace platform
