#pragma once

#include "payment/ReaderManager/PinPlusReader/KLVPhysicalLayerManager.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

namespace payment {

// A scripted reader: every send replays the remaining script entries, each after its own
// delay on the main queue's clock, as bytes received.
class KLVTestManager final : public KLVPhysicalLayerManager {
public:
    struct Entry {
        double timeDiff = 0; // seconds to wait before handing over `resp`
        platform::Bytes resp;
    };

    static std::shared_ptr<KLVTestManager> sharedManager();
    // Made through create, so that a pending replay keeps the transport alive.
    static std::shared_ptr<KLVTestManager> create();

    void setResponses(std::vector<Entry> responses);
    std::vector<Entry> responses() const;
    void setResponseIndex(size_t index);
    size_t responseIndex() const;

    // The bytes sent are not looked at: a send (re)starts the replay.
    void sendData(const platform::Bytes& frame) override;
    void reset() override {}
    void stop() override {}
    double timeoutPerByte() const override;

private:
    KLVTestManager() = default;
    void startSendingResponses();
    void sendResponse();

    mutable std::mutex mutex_;
    std::vector<Entry> responses_;
    size_t responseIndex_ = 0;
    std::weak_ptr<KLVTestManager> self_;
};

} // namespace payment
