// Feeds arbitrary bytes to everything in the printer graphics library that reads outside input.
// The first byte picks the reader; the rest is its input.

#include "platform/foundation/Log.h"
#include "printer-extension/graphics/APSWeightParserImpl.h"
#include "printer-extension/graphics/ISCPConnectParser.h"
#include "printer-extension/graphics/SCBBarcode.h"
#include "printer-extension/graphics/SCBBitmap.h"
#include "printer-extension/graphics/SCBBitmapConverter.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// The caller's receive loop: reads arrive in pieces whose sizes come from the input too.
void feedInPieces(const ReplyHandler& handler, const uint8_t* data, size_t size) {
    std::vector<uint8_t> buffer(size + 8);
    int32_t count = 0;
    size_t at = 0;
    while (at < size) {
        size_t piece = 1 + data[at] % 16;
        ++at;
        for (size_t i = 0; i < piece && at < size; ++i, ++at) {
            buffer[static_cast<size_t>(count)] = data[at];
            ++count;
        }
        if (handler(buffer.data(), &count) == 1) {
            return;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    // Refusals are logged; a fuzz run would drown in them.
    platform::setLogSink([](std::string_view) {});
    const uint8_t* input = data + 1;
    size_t length = size - 1;
    platform::Bytes bytes(input, input + length);
    switch (data[0] % 4) {
    case 0: {
        SDCPConnectParser parser;
        feedInPieces(parser.completionHandler(), input, length);
        break;
    }
    case 1: {
        APSWeightParserImpl parser;
        feedInPieces(parser.completionHandler(), input, length);
        break;
    }
    case 2: {
        platform::Bytes commands;
        for (uint64_t symbology = 0; symbology < 10; ++symbology) {
            SCBBarcode::appendOnyx(commands, bytes, symbology, 0, 40, true);
            SCBBarcode::appendEscPosMobile(commands, bytes, symbology, 0, 40, true);
            SCBBarcode::appendOnyxGraphic(commands, bytes, symbology, symbology % 10, 2, true,
                                          static_cast<int64_t>(length) - 100);
        }
        break;
    }
    default: {
        CairoImage image = decodePngImage(bytes);
        SCBBitmapConverter converter(image.get(), true, 96, true, 1);
        platform::Bytes commands;
        SCBBitmap::appendOnyxPRNTL(commands, converter, 0, true);
        SCBBitmap::appendEscPosMobile(commands, converter, 0, true, false);
        break;
    }
    }
    return 0;
}
