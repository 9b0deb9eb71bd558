// What a Wi-Fi printer answers inside a checked block: any bytes, searched for the print-end
// counter behind status blocks for every counter value. At most one counter value is found in
// one reply, and only in a reply long enough to hold the counter's eight bytes.

#include "fuzz/FuzzInput.h"
#include "printer-port/WiFiPort.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::silenceLog();
    int found = 0;
    for (int counter = 0; counter <= 0xFF; ++counter) {
        if (printerport::WiFiPort::isPrintEndCounter(data, size, static_cast<uint8_t>(counter))) {
            ++found;
        }
    }
    fuzz::require(found <= 1);
    fuzz::require(found == 0 || size >= 8);
    return 0;
}
