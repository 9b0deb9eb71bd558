#pragma once

#include "platform/camera/MetadataObject.h"

#include <vector>

namespace platform {

class MetadataOutput;

// Hears the codes a metadata output finds, on the queue given with the delegate.
class MetadataOutputDelegate {
public:
    virtual ~MetadataOutputDelegate() = default;
    virtual void captureOutputDidOutputMetadataObjects(MetadataOutput& /*output*/,
                                                       const std::vector<MetadataObject>&
                                                       /*objects*/) {}
};

} // namespace platform
