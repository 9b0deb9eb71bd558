#pragma once

#include "printer-extension/graphics/ISSCPWeightParser.h"

// The weight reply of APS scales: a 20-byte frame from LF to CR; byte 1 'Z' is status 1 (zero),
// else byte 4 'M' status 3, else status 2; bytes 6..18 hold the weight text.
class APSWeightParserImpl : public ISSCPWeightParser {
public:
    APSWeightParserImpl();

    // 1B 1D 42 53, then the scale's weight request in its pass-through frame.
    platform::Bytes createSendCommands() const override;

private:
    int64_t parseReply(uint8_t* payload, int32_t* count);
};
