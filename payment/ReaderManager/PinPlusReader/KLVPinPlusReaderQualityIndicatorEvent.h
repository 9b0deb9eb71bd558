#pragma once

#include "payment/model/Date.h"
#include "payment/model/Value.h"
#include "platform/dispatch/Clock.h"
#include "platform/foundation/Error.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace payment {

class KLVCommand;

// The counters and values of one command's exchange.
struct KLVQualityIndicatorFigures {
    uint64_t duration = 0; // milliseconds
    uint64_t commandLength = 0;
    uint64_t moduleId = 0;
    uint64_t commandId = 0;
    uint64_t errorCode = 0;
    uint64_t responseLength = 0;
    uint64_t ackReceived = 0;
    uint64_t errorRecv = 0;
    uint64_t nackSent = 0;
    uint64_t nackRecv = 0;
    uint64_t resend = 0;
    uint64_t sendTimeout = 0;
    uint64_t recvTimeout = 0;
    uint64_t randomValueServer = 0;
    uint64_t randomValuePED = 0;
    uint64_t sequenceNumber = 0;
};

// How one command's exchange with the reader went. The sending thread makes it, the link
// layer's queue and the main thread update it, a caller's thread reads it: all under its lock.
class KLVPinPlusReaderQualityIndicatorEvent {
public:
    static std::shared_ptr<KLVPinPlusReaderQualityIndicatorEvent>
    qualityIndicatorEventWithCommand(const KLVCommand& command);
    // "yyyy-MM-dd'T'HH:mm:ssZZZ" in UTC.
    static std::string formatDate(Date date);

    KLVPinPlusReaderQualityIndicatorEvent();

    Date timestamp() const { return timestamp_; }
    KLVQualityIndicatorFigures figures() const;
    void update(const std::function<void(KLVQualityIndicatorFigures&)>& change);
    Json unsolicitedMessageArray() const;

    void addUnsolicitedMessageWithId(uint8_t messageId);
    // The end of the exchange: the reader's random value (0 without response), the duration
    // since creation and the error code (0 without error).
    void finalizeWithResult(const std::shared_ptr<KLVCommand>& response,
                            const std::optional<platform::Error>& error);
    void finalize(uint8_t randomValuePED, const std::optional<platform::Error>& error);

    Json dictionaryRepresentation() const;

private:
    mutable std::mutex mutex_;
    Date timestamp_;
    // The duration is measured on the main queue's clock, which tests move.
    platform::TimePoint started_;
    KLVQualityIndicatorFigures figures_;
    Json unsolicited_ = Json::array();
};

} // namespace payment
