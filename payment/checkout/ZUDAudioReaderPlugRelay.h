#pragma once

#include "payment/AudioReaderSDK/AudioSmartCardReaderDelegate.h"
#include "payment/checkout/ZUDReaderManager.h"

#include <memory>

namespace payment {

// The reader manager as the audio smart-card reader's delegate: the driver holds its delegate
// strongly, the manager must not be kept alive by it.
class ZUDAudioReaderPlugRelay final : public AudioSmartCardReaderDelegate {
public:
    explicit ZUDAudioReaderPlugRelay(std::weak_ptr<ZUDReaderManager> manager)
        : manager_(std::move(manager)) {}

    void readerDidPlugIn(AudioSmartCardReader&) override {
        if (const auto manager = manager_.lock()) {
            manager->readerDidPlugIn();
        }
    }
    void readerDidUnplug(AudioSmartCardReader&) override {
        if (const auto manager = manager_.lock()) {
            manager->readerDidUnplug();
        }
    }

private:
    std::weak_ptr<ZUDReaderManager> manager_;
};

} // namespace payment
