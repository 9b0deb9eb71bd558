#pragma once

#include "platform/camera/SystemSoundPlayer.h"
#include "platform/dispatch/SerialQueue.h"

namespace platform {

// Plays a system sound as a short sine beep on the default audio output. Where there is no
// audio output the pipeline fails quietly and nothing is heard.
class GStreamerSoundPlayer final : public SystemSoundPlayer {
public:
    void playSystemSound(SystemSound sound) override;

    // A beep never holds the player longer than this, even on a stuck audio output.
    static constexpr int longestBeepSeconds = 2;

private:
    SerialQueue queue_{"camera.sound"};
};

} // namespace platform
