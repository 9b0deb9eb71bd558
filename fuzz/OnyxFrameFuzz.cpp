// What a printer sends on its data connection: frames of status and extension bytes (":B" data
// blocks among them), one after another, in any length and content.

#include "fuzz/FuzzInput.h"
#include "printer-port/OnyxFrame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::silenceLog();
    size_t at = 0;
    while (at < size) {
        auto frame = printerport::parseOnyxFrame(data + at, size - at);
        if (frame.state != printerport::OnyxFrame::Complete) {
            return 0;
        }
        fuzz::require(frame.frameLength > 0 && frame.frameLength <= size - at);
        fuzz::require(frame.statusLength <= frame.frameLength);
        if (frame.hasData) {
            fuzz::require(frame.dataOffset <= frame.frameLength &&
                          frame.dataLength <= frame.frameLength - frame.dataOffset);
        }
        at += frame.frameLength;
    }
    return 0;
}
