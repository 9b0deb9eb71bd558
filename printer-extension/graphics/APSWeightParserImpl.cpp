/*
 * Sends the scale's weight request after the base class's commands and, as the completion handler
 * set in the constructor, searches the returned bytes for the reply frame.
 */
#include "printer-extension/graphics/APSWeightParserImpl.h"

#include "printer-extension/graphics/APSBuilderImpl.h"

namespace {
constexpr int32_t kFrameLength = 20;
constexpr int64_t kNoFrame = 2;
} // namespace

APSWeightParserImpl::APSWeightParserImpl() {
    setInnerCompletionHandler(guarded(this, &APSWeightParserImpl::parseReply, kNoFrame));
}

platform::Bytes APSWeightParserImpl::createSendCommands() const {
    platform::Bytes commands = ISSCPWeightParser::createSendCommands();
    APSBuilderImpl scale;
    scale.appendWeightRequest();
    platform::Bytes frame = scale.passThroughCommands();
    commands.insert(commands.end(), frame.begin(), frame.end());
    return commands;
}

int64_t APSWeightParserImpl::parseReply(uint8_t* payload, int32_t* count) {
    // The bound keeps a whole frame inside the buffer: 22 bytes allow k from 0 to 2, and fewer
    // than 20 never enter the loop.
    for (int32_t k = 0; k + kFrameLength <= *count; ++k) {
        const uint8_t* frame = payload + k;
        if (frame[0] != 0x0A || frame[kFrameLength - 1] != 0x0D) {
            continue;
        }
        setStatusInternal(frame[1] == 'Z' ? 1 : frame[4] == 'M' ? 3 : 2);
        std::string weight;
        for (int i = 6; i <= 18; ++i) {
            // Starting at 0x21 drops padding spaces, so "  1.25 kg" is stored as "1.25kg".
            if (frame[i] >= 0x21 && frame[i] <= 0x7F) {
                weight += static_cast<char>(frame[i]);
            }
        }
        setWeightInternal(std::move(weight));
        return 1;
    }
    return kNoFrame;
}
