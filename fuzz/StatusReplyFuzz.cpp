// Status bytes as the data connection, the status port and the Wi-Fi port deliver them, and
// ESC/POS status replies: any length and content.

#include "fuzz/FuzzInput.h"
#include "printer-port/StatusDecoding.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::silenceLog();
    printerport::isStatusBlockHeader(data, size);
    if (size > 0) {
        printerport::CalculateStatusLength(data[0]);
    }
    printerport::OnyxPrinterStatus_2 status;
    printerport::setRawStatus(status, data, size);
    fuzz::require(status.rawLength <= status.raw.size());
    if (printerport::BuildParsedStatus(status)) {
        printerport::OnyxPrinterStatus_0 level0;
        printerport::OnyxPrinterStatus_1 level1;
        printerport::OnyxPrinterStatus_2 level2;
        printerport::ConvertPrinterStatus(status, &level0);
        printerport::ConvertPrinterStatus(status, &level1);
        printerport::ConvertPrinterStatus(status, &level2);
    }
    for (int kind = 0; kind < 4; ++kind) {
        printerport::OnyxPrinterStatus_2 reply;
        printerport::setRawStatus(reply, data, size);
        printerport::BuildParsedStatusESCPOS(reply, kind);
    }
    return 0;
}
