#pragma once

#include "platform/camera/BarcodeDecoder.h"
#include "platform/camera/LatestDelivery.h"
#include "platform/camera/MetadataOutputDelegate.h"

#include <memory>
#include <mutex>
#include <vector>

namespace platform {

// The part of a capture session that looks for codes in every frame and tells its delegate
// what it found. Only frames with at least one code of the asked-for types are reported; the
// delegate is held weakly, and a delegate that has gone hears nothing.
class MetadataOutput : public std::enable_shared_from_this<MetadataOutput> {
public:
    static std::vector<CodeType> supportedTypes();

    // The queue must outlive this output's delivery (the session's running time).
    void setDelegate(std::weak_ptr<MetadataOutputDelegate> delegate, Queue& queue);
    // Types outside the supported ones are ignored. No types, no reports.
    void setMetadataTypes(std::vector<CodeType> types);
    std::vector<CodeType> metadataTypes() const;

    // Called by the session: opening and closing the delivery to the delegate, and one frame
    // on the session's frame queue.
    void beginDelivery();
    void endDelivery();
    void processFrame(const VideoFrame& frame);

private:
    void report(const std::vector<MetadataObject>& objects);

    mutable std::mutex mutex_;
    std::weak_ptr<MetadataOutputDelegate> delegate_;
    Queue* queue_ = nullptr;
    std::vector<CodeType> types_;
    std::shared_ptr<const BarcodeDecoder> decoder_ = std::make_shared<BarcodeDecoder>(types_);
    LatestDelivery<std::vector<MetadataObject>> delivery_;
};

} // namespace platform
