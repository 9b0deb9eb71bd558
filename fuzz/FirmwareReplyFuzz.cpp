// What a printer sends back to the firmware query: any bytes, with or without a frame, and the
// text a frame holds.

#include "fuzz/ReplyFrames.h"
#include "printer-port/FirmwareInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::silenceLog();
    for (auto text : {fuzz::frameText(printerport::parseFirmwareInfo, data, size),
                      std::optional<std::string>(fuzz::text(data, size))}) {
        printerport::modelNameFromFirmwareText(text);
        auto version = printerport::firmwareVersionFromFirmwareText(text);
        printerport::firmwareVersionNumber(version);
        printerport::firmwareVersionNumber(text);
    }
    return 0;
}
