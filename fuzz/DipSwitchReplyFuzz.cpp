// What a printer sends back to the dip-switch queries: any bytes, with frames of either channel,
// late or repeated ones among them.

#include "fuzz/ReplyFrames.h"
#include "printer-port/FirmwareInfo.h"
#include "printer-port/Util.h"

namespace {

int latestChannel1(const uint8_t* data, size_t size, size_t& start, size_t& count) {
    return printerport::parseLatestDipSwitchInfo(data, size, '1', start, count);
}

int latestChannel2(const uint8_t* data, size_t size, size_t& start, size_t& count) {
    return printerport::parseLatestDipSwitchInfo(data, size, '2', start, count);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::silenceLog();
    fuzz::frameText(printerport::parseDipSwitchInfo, data, size);
    std::vector<platform::Bytes> blocks;
    for (auto parse : {latestChannel1, latestChannel2}) {
        std::string text = fuzz::frameText(parse, data, size).value_or("");
        blocks.emplace_back(text.begin(), text.end());
    }
    printerport::Util::generateDipSwitchInformation(blocks);
    return 0;
}
