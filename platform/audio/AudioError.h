#pragma once

#include "platform/foundation/Error.h"

#include <string>

namespace platform::audio {

// Errors of the audio layer.
struct AudioError {
    static constexpr const char* domain = "platform.audio";
    enum Code : long {
        NoDevice = 1,        // no sound device or server to open a stream on
        DeviceFailed = 2,    // the device refused the format or stopped
        BadFormat = 3,       // a stream format the backend cannot serve
        BadSoundFile = 4,    // a sound file that is missing, unreadable or malformed
        AlreadyRunning = 5,  // start on a stream or player that is running
        PermissionDenied = 6 // recording is not allowed on this machine
    };

    static Error make(Code code, std::string description) {
        return Error(domain, code, std::move(description));
    }
};

} // namespace platform::audio
