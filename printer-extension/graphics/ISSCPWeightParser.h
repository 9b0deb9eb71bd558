#pragma once

#include "printer-extension/graphics/ISCPParser.h"

#include <string>

// Reads a scale's weight reply out of the printer's reply frame: 1B 1D 42 52, a 16-bit length
// (low byte first), then what the scale sent, which the scale-specific inner handler parses. A
// frame that has not fully arrived stays at the buffer's front, header included, so the next read
// completes it.
class ISSCPWeightParser : public ISCPParser {
public:
    ISSCPWeightParser();

    int64_t status() const { return statusInternal_; }
    const std::string& weight() const { return weightInternal_; }

    // 1B 1D 42 53
    platform::Bytes createSendCommands() const override;
    // 1B 1D 42 52: asks the printer for the scale's reply.
    platform::Bytes createReceiveCommands() const override;

    const ReplyHandler& innerCompletionHandler() const { return innerCompletionHandler_; }
    void setInnerCompletionHandler(ReplyHandler handler) {
        innerCompletionHandler_ = std::move(handler);
    }
    int64_t statusInternal() const { return statusInternal_; }
    void setStatusInternal(int64_t status) { statusInternal_ = status; }
    const std::string& weightInternal() const { return weightInternal_; }
    void setWeightInternal(std::string weight) { weightInternal_ = std::move(weight); }

private:
    int64_t parseFrame(uint8_t* buffer, int32_t* count);

    ReplyHandler innerCompletionHandler_;
    int64_t statusInternal_ = 0;
    std::string weightInternal_;
};
