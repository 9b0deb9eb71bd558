// What a USB printer tells of itself: any bytes as its IEEE 1284 device id. Every field read is a
// piece of the id between separators, with its key before the first colon.

#include "fuzz/FuzzInput.h"
#include "platform/accessory/UsbPrinterBackend.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string id(fuzz::text(data, size));
    for (const auto& [key, value] : platform::accessory::parseDeviceId(id)) {
        fuzz::require(key.find(';') == std::string::npos && key.find(':') == std::string::npos);
        fuzz::require(value.find(';') == std::string::npos);
        fuzz::require(key.size() + value.size() < size);
    }
    return 0;
}
