/*
 * Keeps the record of one command's exchange, from its creation out of the command to its export
 * as JSON. The factory fills in what the command itself knows, update() lets others change the
 * figures while the exchange runs, and finalize() adds the outcome and the duration. The figures
 * and the list of unsolicited messages change under one mutex, and readers get copies. The two
 * start times are set in the constructor and not changed afterwards, so they are read without the
 * lock.
 */
#include "payment/ReaderManager/PinPlusReader/KLVPinPlusReaderQualityIndicatorEvent.h"

#include "payment/ReaderManager/PinPlusReader/KLVCommand.h"
#include "payment/ReaderManager/PinPlusReader/KLVQualityDictionary.h"
#include "payment/model/DateText.h"
#include "platform/dispatch/MainQueue.h"

#include <chrono>
#include <cmath>

namespace payment {

using namespace qualitydictionary;

std::shared_ptr<KLVPinPlusReaderQualityIndicatorEvent>
KLVPinPlusReaderQualityIndicatorEvent::qualityIndicatorEventWithCommand(const KLVCommand& command) {
    auto event = std::make_shared<KLVPinPlusReaderQualityIndicatorEvent>();
    auto& figures = event->figures_;
    // Without a payload both ids stay 0, which later makes dictionaryRepresentation() identify the
    // command by its random values instead.
    if (auto payload = command.payloadData()) {
        figures.moduleId = payload->moduleID();
        figures.commandId = payload->commandID();
    }
    figures.commandLength = command.dataWithGeneralHeader().size();
    figures.randomValueServer = command.randomValue();
    return event;
}

std::string KLVPinPlusReaderQualityIndicatorEvent::formatDate(Date date) {
    return datetext::writeDateTime(date, "+0000");
}

// Two clocks are read: the wall clock for the reported time stamp, and the main queue's clock for
// the duration. finalize() must subtract on that same second clock.
KLVPinPlusReaderQualityIndicatorEvent::KLVPinPlusReaderQualityIndicatorEvent()
    : timestamp_(std::chrono::system_clock::now()), started_(platform::mainQueue().clock().now()) {}

KLVQualityIndicatorFigures KLVPinPlusReaderQualityIndicatorEvent::figures() const {
    std::lock_guard lock(mutex_);
    return figures_;
}

void KLVPinPlusReaderQualityIndicatorEvent::update(
    const std::function<void(KLVQualityIndicatorFigures&)>& change) {
    // The callback runs with the lock held. It must be short and must not call another locking
    // method of this event, such as figures(), because the mutex is not recursive.
    std::lock_guard lock(mutex_);
    change(figures_);
}

Json KLVPinPlusReaderQualityIndicatorEvent::unsolicitedMessageArray() const {
    std::lock_guard lock(mutex_);
    return unsolicited_;
}

void KLVPinPlusReaderQualityIndicatorEvent::addUnsolicitedMessageWithId(uint8_t messageId) {
    // Built before the lock is taken, so formatting does not hold up other threads.
    Json message = {{"time_stamp", formatDate(std::chrono::system_clock::now())},
                    {"notification_id", hexRepresentation(messageId)}};
    std::lock_guard lock(mutex_);
    unsolicited_.push_back(std::move(message));
}

void KLVPinPlusReaderQualityIndicatorEvent::finalizeWithResult(
    const std::shared_ptr<KLVCommand>& response, const std::optional<platform::Error>& error) {
    finalize(response ? response->randomValue() : 0, error);
}

void KLVPinPlusReaderQualityIndicatorEvent::finalize(uint8_t randomValuePED,
                                                     const std::optional<platform::Error>& error) {
    double elapsed =
        std::chrono::duration<double>(platform::mainQueue().clock().now() - started_).count();
    std::lock_guard lock(mutex_);
    figures_.randomValuePED = randomValuePED;
    // Rounds to the nearest millisecond: 1.2346 s gives 1234.6 + 0.5 = 1235.1, stored as 1235. The
    // absolute value matters if the clock has moved backwards, since converting a negative double
    // to an unsigned integer is undefined.
    figures_.duration = static_cast<uint64_t>(std::fabs(elapsed) * 1000 + 0.5);
    figures_.errorCode = error ? static_cast<uint64_t>(error->code) : 0;
}

Json KLVPinPlusReaderQualityIndicatorEvent::dictionaryRepresentation() const {
    std::lock_guard lock(mutex_);
    const auto& f = figures_;
    Json dictionary = Json::object();
    dictionary["time_stamp"] = formatDate(timestamp_);
    safeSetAutoboxedNSUInteger(dictionary, f.duration, "duration_ms");
    safeSetHexRepresentation(dictionary, f.sequenceNumber, "seq_no");
    // Both ids must be non-zero to be used. A module id of 0 with a command id of 5 still falls to
    // the random values, where "rnd_ped" reads "00" until finalize() has supplied it.
    if (f.commandId != 0 && f.moduleId != 0) {
        safeSetHexRepresentation(dictionary, f.moduleId, "module_id");
        safeSetHexRepresentation(dictionary, f.commandId, "command_id");
    } else {
        safeSetHexRepresentation(dictionary, f.randomValueServer, "rnd_srv");
        safeSetHexRepresentation(dictionary, f.randomValuePED, "rnd_ped");
    }
    safeSetAutoboxedNSUInteger(dictionary, f.responseLength, "rsp_length");
    safeSetAutoboxedNSUInteger(dictionary, f.commandLength, "cmd_length");
    safeSetAutoboxedNSUInteger(dictionary, f.ackReceived, "ack_recv");
    safeSetAutoboxedNSUInteger(dictionary, f.errorRecv, "error_recv");
    safeSetAutoboxedNSUInteger(dictionary, f.nackSent, "nack_sent");
    safeSetAutoboxedNSUInteger(dictionary, f.nackRecv, "nack_recv");
    safeSetAutoboxedNSUInteger(dictionary, f.resend, "resend");
    safeSetAutoboxedNSUInteger(dictionary, f.sendTimeout, "send_timeouts");
    safeSetAutoboxedNSUInteger(dictionary, f.recvTimeout, "recv_timeouts");
    dictionary["unsolicited"] = unsolicited_;
    // Written even when 0, unlike the counters above, which are left out at 0.
    dictionary["error_code"] = f.errorCode;
    return dictionary;
}

} // namespace payment
