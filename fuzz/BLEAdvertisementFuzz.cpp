// What a nearby radio advertises: any bytes as the manufacturer data of a Bluetooth LE
// advertisement. A printer read from them has a MAC address of six lower-case hex pairs and a
// model name no longer than the bytes after the address.

#include "fuzz/FuzzInput.h"
#include "printer-port/BLEAdvertisement.h"

#include <cctype>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const platform::Bytes bytes(data, data + size);
    auto printer = printerport::readBLEPrinterAdvertisement(bytes);
    if (!printer) {
        return 0;
    }
    fuzz::require(size >= 10 && data[0] == 0xB0 && data[1] == 0x01);
    fuzz::require(printer->macAddress.size() == 17);
    for (size_t i = 0; i < printer->macAddress.size(); ++i) {
        const char c = printer->macAddress[i];
        fuzz::require(i % 3 == 2 ? c == ':' : (std::isxdigit(c) && !std::isupper(c)));
    }
    fuzz::require(printer->modelName.size() <= size - 9);
    return 0;
}
