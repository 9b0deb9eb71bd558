#pragma once

#include "platform/camera/MetadataObject.h"
#include "platform/camera/VideoFrame.h"

#include <vector>

namespace platform {

// Finds the codes of the asked-for kinds in one frame. Codes of other kinds are not reported,
// even when they are plainly in the picture.
class BarcodeDecoder {
public:
    explicit BarcodeDecoder(std::vector<CodeType> types);

    // The codes in the frame, in the order found; empty for a frame that is not well formed.
    std::vector<MetadataObject> decode(const VideoFrame& frame) const;

private:
    std::vector<CodeType> types_;
};

} // namespace platform
