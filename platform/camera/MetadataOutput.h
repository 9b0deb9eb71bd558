#pragma once

#include "platform/camera/BarcodeDecoder.h"
#include "platform/camera/LatestDelivery.h"
#include "platform/camera/MetadataOutputObjectsDelegate.h"

#include <memory>
#include <mutex>
#include <vector>

namespace platform {

// The part of a capture session that looks for codes in every frame and tells its delegate
// what it found. Only frames with at least one code of the asked-for types are reported; the
// delegate is held weakly, and a delegate that has gone hears nothing.
class MetadataOutput : public std::enable_shared_from_this<MetadataOutput> {
public:
    static std::vector<MetadataObjectType> availableMetadataObjectTypes();

    // The queue must outlive this output's delivery (the session's running time).
    void setMetadataObjectsDelegate(std::weak_ptr<MetadataOutputObjectsDelegate> delegate,
                                    Queue& queue);
    // Types outside the available ones are ignored. No types, no reports.
    void setMetadataObjectTypes(std::vector<MetadataObjectType> types);
    std::vector<MetadataObjectType> metadataObjectTypes() const;

    // Called by the session: opening and closing the delivery to the delegate, and one frame
    // on the session's frame queue.
    void beginDelivery();
    void endDelivery();
    void processFrame(const VideoFrame& frame);

private:
    void report(const std::vector<MetadataObject>& objects);

    mutable std::mutex mutex_;
    std::weak_ptr<MetadataOutputObjectsDelegate> delegate_;
    Queue* queue_ = nullptr;
    std::vector<MetadataObjectType> types_;
    std::shared_ptr<const BarcodeDecoder> decoder_ = std::make_shared<BarcodeDecoder>(types_);
    LatestDelivery<std::vector<MetadataObject>> delivery_;
};

} // namespace platform
