/*
 * Fetches the signature and firmware files named by an update description, reusing those the
 * caller already holds. start() walks the list on a background queue, calls fetch() for each gap,
 * and hands both result lists to the completion on the main queue. The trust settings are shared
 * by all downloads and guarded by a lock.
 */
#include "payment/reader-setup/firmware/KLVFirmwareDownload.h"

#include "platform/dispatch/GlobalQueue.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/foundation/Log.h"

#include <mutex>

namespace payment {
namespace {

std::mutex trustLock;
platform::HttpsTrust& trust() {
    static platform::HttpsTrust held;
    return held;
}

// A list shorter than the update's, even an empty one, reads as having no file at that index.
std::optional<platform::Bytes> entryAt(const KLVFirmwareFileList& list, size_t index) {
    return index < list.size() ? list[index] : std::nullopt;
}

} // namespace

void KLVFirmwareDownload::setTrust(platform::HttpsTrust newTrust) {
    std::lock_guard lock(trustLock);
    trust() = std::move(newTrust);
}

std::optional<platform::Bytes>
KLVFirmwareDownload::fetch(const std::optional<std::string>& address) {
    if (!address || address->rfind("https://", 0) != 0) {
        return std::nullopt;
    }
    platform::HttpsTrust held;
    {
        // The settings are copied so that the lock is not held during the request; setTrust()
        // affects downloads that start later.
        std::lock_guard lock(trustLock);
        held = trust();
    }
    platform::HttpRequest request;
    request.url = *address;
    request.timeout = platform::seconds(kFileTimeoutSeconds);
    auto response = platform::HttpsClient(held).perform(request);
    if (!response || response->status != 200) {
        platform::log("firmware file download failed");
        return std::nullopt;
    }
    return platform::Bytes(response->body.begin(), response->body.end());
}

void KLVFirmwareDownload::start(std::shared_ptr<KLVFirmwareUpdateInfo> info,
                                KLVFirmwareFileList signatures, KLVFirmwareFileList firmwares,
                                bool withSignatures, Completion completion) {
    platform::globalQueue().async([=] {
        KLVFirmwareFileList newSignatures;
        KLVFirmwareFileList newFirmwares;
        // Without an update description the list is empty, and the completion still runs, with two
        // empty lists.
        const auto list = info ? info->firmwares() : decltype(info->firmwares()){};
        for (size_t index = 0; index < list.size(); ++index) {
            const auto& firmware = list[index];
            auto signature = entryAt(signatures, index);
            if (!signature && withSignatures && firmware) {
                signature = fetch(firmware->signatureURLString());
            }
            auto file = entryAt(firmwares, index);
            if (!file && firmware) {
                file = fetch(firmware->firmwareURLString());
            }
            // An entry is added even when a fetch failed or was skipped, so index 1 in both
            // results still belongs to firmware 1.
            newSignatures.push_back(std::move(signature));
            newFirmwares.push_back(std::move(file));
        }
        platform::mainQueue().async([=] { completion(newSignatures, newFirmwares); });
    });
}

} // namespace payment
