#pragma once

#include "payment/AudioReaderSDK/ASCDeviceInfo.h"
#include "payment/AudioReaderSDK/ASCMaskedCardDictionary.h"
#include "payment/AudioReaderSDK/AudioSmartCardReader.h"
#include "platform/foundation/Bytes.h"
#include "platform/foundation/Error.h"

#include <functional>
#include <optional>

namespace payment {

// What the payment package asks of the audio smart-card reader beyond its driver: one card read
// from power-on to power-off, and the device information of a reader that is otherwise off.
// Every answer arrives on the main queue.
class AudioSmartCardReaderAdapter {
public:
    using StatusBlock = std::function<void(int status)>;
    using ReadCardBlock =
        std::function<void(int status, int encryption, std::optional<platform::Bytes> data,
                           std::optional<ASCMaskedCardDictionary> information)>;
    using DeviceInfoBlock = std::function<void(std::optional<ASCDeviceInfo> info,
                                               std::optional<platform::Error> error)>;

    static void readCardUsingEncryption(AudioSmartCardReader& reader, int encryption,
                                        StatusBlock powerOnBlock, ReadCardBlock readCardBlock,
                                        StatusBlock powerOffBlock);
    static void getDeviceInfoWithCompletionBlock(AudioSmartCardReader& reader,
                                                 DeviceInfoBlock block);
    // Seconds a card read waits for a card; one value for the process, 10 at first.
    static unsigned readCardTimeOut();
    static void setReadCardTimeOut(unsigned seconds);
};

} // namespace payment
