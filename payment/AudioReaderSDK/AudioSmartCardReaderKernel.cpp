#include "payment/AudioReaderSDK/AudioSmartCardReader.h"

#include "payment/AudioReaderSDK/EMVTLV.h"

namespace payment {

void AudioSmartCardReader::setEmvDelegate(std::shared_ptr<EMVKernelDelegate> delegate) {
    std::lock_guard lock(stateMutex_);
    emvDelegate_ = std::move(delegate);
}

std::shared_ptr<EMVKernelDelegate> AudioSmartCardReader::emvDelegate() const {
    std::lock_guard lock(stateMutex_);
    return emvDelegate_;
}

platform::Bytes AudioSmartCardReader::preprocessTags(const platform::Bytes& tags) {
    auto decoded = EMVTLV::decodeTags(tags);
    if (!decoded.ok()) {
        return {};
    }
    for (const auto& c9 : EMVTLV::findTag(0xC9, *decoded)) {
        decoded->emplace_back(0x9F53, c9.data());
    }
    platform::Bytes encoded = EMVTLV::encodeTags(*decoded);
    EMVTLV::secureZero(*decoded);
    return encoded;
}

} // namespace payment
