// What the audio reader's EMV channel and key list answer: any bytes as a message record, a
// checksum reply and a key list; each record holds only what the bytes hold.

#include "fuzz/FuzzInput.h"
#include "payment/AudioReaderSDK/DeviceKeysInfo.h"
#include "payment/AudioReaderSDK/EMVChecksumResponse.h"
#include "payment/AudioReaderSDK/MessageResponse.h"

using namespace payment;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::silenceLog();
    const platform::Bytes bytes(data, data + size);

    auto message = MessageResponse::parse(bytes);
    const MessageResponse record(bytes);
    if (message && message->data()) {
        fuzz::require(message->data()->size() + MessageResponse::kHeaderSize <= size);
        fuzz::require(record.data() == message->data());
    }
    fuzz::require(message || !record.data());

    EMVChecksumResponse checksum;
    const bool read = checksum.parse(bytes);
    fuzz::require(read == (size != 1));
    fuzz::require(!checksum.checksum() || checksum.checksum()->size() + 2 == size);

    auto keys = DeviceKeysInfo::fromData(bytes);
    fuzz::require(keys.has_value() == (size % DeviceKeysInfo::kEntrySize == 0));
    if (keys) {
        fuzz::require(keys->keys().size() == size / DeviceKeysInfo::kEntrySize);
        if (!keys->keys().empty()) {
            const DeviceKey& first = keys->keys().front();
            fuzz::require(keys->getKeyVersion(first.keyType, first.keyIndex) == first.keyVersion);
        }
    }
    return 0;
}
