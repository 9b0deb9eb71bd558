#pragma once

#include "platform/audio/AudioRoute.h"

#include <cstdint>
#include <string>

namespace platform::audio {

// What the sound server says of a device's active port: its name, its type (the server's port
// type numbers) and whether its jack reports something plugged in.
struct ServerPort {
    std::string name;
    uint32_t type = 0;
    enum class Availability { Unknown, No, Yes } availability = Availability::Unknown;
};

// The route port a server port stands for. A jack port whose jack reports nothing plugged in is
// no headphones or headset microphone, whatever its type. Servers that give no type are judged
// by the port names the ALSA card profiles use ("analog-output-headphones",
// "analog-input-headset-mic", ...).
RoutePort outputPortFor(const ServerPort& port);
RoutePort inputPortFor(const ServerPort& port);

} // namespace platform::audio
