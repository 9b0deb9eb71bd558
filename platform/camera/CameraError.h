#pragma once

#include "platform/foundation/Error.h"

#include <string>

namespace platform {

// Errors of the camera layer. The scanner screen shows its failure alert for any of them.
struct CameraError {
    static constexpr const char* domain = "platform.camera";
    enum Code : long {
        NoCamera = 1,       // no video device on this machine
        DeviceFailed = 2,   // a device or pipeline that could not be opened or stopped streaming
        BadImage = 3,       // a still image that could not be read or has no usable pixels
        AlreadyRunning = 4, // start called on a source that is delivering
    };

    static Error make(Code code, std::string description) {
        return Error(domain, code, std::move(description));
    }
};

} // namespace platform
