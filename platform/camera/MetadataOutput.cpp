#include "platform/camera/MetadataOutput.h"

#include <algorithm>

namespace platform {

std::vector<MetadataObjectType> MetadataOutput::availableMetadataObjectTypes() {
    return {MetadataObjectType::EAN8, MetadataObjectType::EAN13, MetadataObjectType::PDF417};
}

void MetadataOutput::setMetadataObjectsDelegate(
    std::weak_ptr<MetadataOutputObjectsDelegate> delegate, Queue& queue) {
    std::lock_guard lock(mutex_);
    delegate_ = std::move(delegate);
    queue_ = &queue;
}

void MetadataOutput::setMetadataObjectTypes(std::vector<MetadataObjectType> types) {
    auto available = availableMetadataObjectTypes();
    std::erase_if(types, [&](MetadataObjectType type) {
        return std::ranges::find(available, type) == available.end();
    });
    std::lock_guard lock(mutex_);
    types_ = types;
    decoder_ = std::make_shared<BarcodeDecoder>(std::move(types));
}

std::vector<MetadataObjectType> MetadataOutput::metadataObjectTypes() const {
    std::lock_guard lock(mutex_);
    return types_;
}

void MetadataOutput::beginDelivery() {
    std::lock_guard lock(mutex_);
    if (queue_ == nullptr) {
        return;
    }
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
        decoder = decoder_;
    }
    auto objects = decoder->decode(frame);
    if (!objects.empty()) {
        delivery_.deliver(std::move(objects));
    }
}

void MetadataOutput::report(const std::vector<MetadataObject>& objects) {
    std::shared_ptr<MetadataOutputObjectsDelegate> delegate;
    {
        std::lock_guard lock(mutex_);
        delegate = delegate_.lock();
    }
    if (delegate) {
        delegate->captureOutputDidOutputMetadataObjects(*this, objects);
    }
}

} // namespace platform
