/*
 * Decodes each frame on the calling thread and passes non-empty results to the delegate on the
 * delegate's queue. The session brackets frames with beginDelivery() and endDelivery(); outside
 * them results are dropped. mutex_ guards the settings and is released before decoding and before
 * the delegate is called.
 */
#include "platform/camera/MetadataOutput.h"

#include <algorithm>

namespace platform {

std::vector<CodeType> MetadataOutput::supportedTypes() {
    return {CodeType::EAN8, CodeType::EAN13, CodeType::PDF417};
}

void MetadataOutput::setDelegate(std::weak_ptr<MetadataOutputDelegate> delegate, Queue& queue) {
    std::lock_guard lock(mutex_);
    delegate_ = std::move(delegate);
    queue_ = &queue;
}

void MetadataOutput::setMetadataTypes(std::vector<CodeType> types) {
    auto available = supportedTypes();
    std::erase_if(types, [&](CodeType type) {
        return std::ranges::find(available, type) == available.end();
    });
    std::lock_guard lock(mutex_);
    types_ = types;
    decoder_ = std::make_shared<BarcodeDecoder>(std::move(types));
}

std::vector<CodeType> MetadataOutput::metadataTypes() const {
    std::lock_guard lock(mutex_);
    return types_;
}

void MetadataOutput::beginDelivery() {
    std::lock_guard lock(mutex_);
    // Without a queue the delivery stays closed and results are dropped.
    if (queue_ == nullptr) {
        return;
    }
    // The handler is stored in delivery_, a member of this object, so a strong pointer would keep
    // the output alive through itself.
    delivery_.open(*queue_, [weak = weak_from_this()](const std::vector<MetadataObject>& objects) {
        if (auto self = weak.lock()) {
            self->report(objects);
        }
    });
}

void MetadataOutput::endDelivery() {
    delivery_.close();
}

void MetadataOutput::processFrame(const VideoFrame& frame) {
    std::shared_ptr<const BarcodeDecoder> decoder;
    {
        std::lock_guard lock(mutex_);
        // The copy keeps this decoder alive if setMetadataTypes() replaces it during decoding.
        decoder = decoder_;
    }
    auto objects = decoder->decode(frame);
    if (!objects.empty()) {
        delivery_.deliver(std::move(objects));
    }
}

void MetadataOutput::report(const std::vector<MetadataObject>& objects) {
    std::shared_ptr<MetadataOutputDelegate> delegate;
    {
        std::lock_guard lock(mutex_);
        delegate = delegate_.lock();
    }
    if (delegate) {
        delegate->captureOutputDidOutputMetadataObjects(*this, objects);
    }
}

} // namespace platform
