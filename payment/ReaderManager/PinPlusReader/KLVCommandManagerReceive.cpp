// The receive steps of KLVCommandManager: cutting frames, acknowledgements, responses,
// unsolicited messages, invalid data and transport errors. All of them run on the reader queue.
#include "payment/ReaderManager/PinPlusReader/KLVCommandManager.h"

#include "payment/ReaderManager/PinPlusReader/KLVCommandCode.h"
#include "payment/ReaderManager/PinPlusReader/KLVCommandPayloadResponse.h"
#include "payment/ReaderManager/PinPlusReader/KLVReaderError.h"
#include "payment/ReaderManager/PinPlusReader/KLVTransportType.h"
#include "platform/dispatch/MainQueue.h"

#include <algorithm>

namespace payment {

namespace {

constexpr uint64_t kHoldOffFrameOverhead = 12;
constexpr uint64_t kHoldOffMaxBytes = 2048;
constexpr double kHoldOffSecondsPerByte = 0.01;

} // namespace

void KLVCommandManager::processReceivedData(const platform::Bytes& data) {
    {
        std::lock_guard lock(bufferMutex_);
        frameCutter_.append(data);
    }
    // Frames that leave the link as it was (unsolicited messages, frames while idle, late
    // answers) must not hold back frames that arrived with them.
    for (;;) {
        std::shared_ptr<KLVFramedCommand> frame;
        {
            std::lock_guard lock(bufferMutex_);
            frame = frameCutter_.takeFrame();
        }
        if (!frame || !processFrame(*frame)) {
            return;
        }
    }
}

bool KLVCommandManager::processFrame(const KLVFramedCommand& frame) {
    bool valid = frame.isValid();
    if (!valid && rejectInvalidData_ && timer_) {
        return true;
    }
    const auto& command = frame.command();
    // Everything received is a response payload; none when the frame held no command.
    const auto* payload =
        command ? dynamic_cast<const KLVCommandPayloadResponse*>(command->payloadData().get())
                : nullptr;
    if (payload && payload->moduleID() == KLVModuleUnsolicited) {
        processUnsolicitedMessage(*payload);
        return true;
    }
    invalidateTimer();
    rejectInvalidData_ = false;
    if (state_ == Idle) {
        return true;
    }
    platform::Bytes bytes = frame.data().value_or(platform::Bytes{});
    if (!valid || !payload) {
        processInvalidData(bytes);
        return false;
    }
    bool isLinkStatus = payload->isLinkStatus();
    size_t bodyLength = command->dataWithGeneralHeader().size();
    if (command->sequenceNumber() == currentExecutingCommand_->sequenceNumber()) {
        return processMatchingFrame(command, *payload, bodyLength);
    }
    if (isLinkStatus || command->sequenceNumber() != lastResendSequenceNumber_) {
        if (payload->isLinkCompletion()) {
            updateEvent(
                [bodyLength](KLVQualityIndicatorFigures& f) { f.responseLength = bodyLength; });
            runCompletionBlock(command, std::nullopt);
        } else {
            processInvalidData(bytes);
        }
        return false;
    }
    // A late answer to a command that was resent: ignored, but the current command's wait
    // goes on.
    if (currentExecutingCommand_->sequenceNumber() != lastResendSequenceNumber_) {
        startTimeout(acknowledgementTimeout());
    }
    return true;
}

bool KLVCommandManager::processMatchingFrame(const std::shared_ptr<KLVCommand>& frame,
                                             const KLVCommandPayloadResponse& payload,
                                             size_t bodyLength) {
    if (!payload.isLinkStatus()) {
        updateEvent([bodyLength](KLVQualityIndicatorFigures& f) { f.responseLength = bodyLength; });
        runCompletionBlock(frame, std::nullopt);
        return false;
    }
    if (payload.isAcknowledgement()) {
        updateEvent([](KLVQualityIndicatorFigures& f) { ++f.ackReceived; });
        setState(WaitingForResponse);
        startTimeout(timeoutInterval_);
        // A response that came with the acknowledgement is taken at once.
        return true;
    }
    updateEvent([](KLVQualityIndicatorFigures& f) { ++f.nackRecv; });
    startTimeout(timeoutInterval_);
    dispatchNackOrResendCommand();
    return false;
}

void KLVCommandManager::processUnsolicitedMessage(const KLVCommandPayloadResponse& payload) {
    auto id = payload.unsolicitedMessageID();
    if (!id) {
        return;
    }
    uint8_t messageId = *id;
    if (auto event = statistics_->currentEvent()) {
        event->addUnsolicitedMessageWithId(messageId);
    }
    // An idle link has no wait to extend; a timer here would only send stray negative
    // acknowledgements.
    if (state_ != Idle) {
        startTimeout(timeoutInterval_);
    }
    UnsolicitedMessageCallback callback;
    {
        std::lock_guard lock(settingsMutex_);
        callback = unsolicitedMessageCallback_;
    }
    if (callback) {
        platform::mainQueue().async([callback, messageId] { callback(messageId); });
    }
}

void KLVCommandManager::processInvalidData(const platform::Bytes& frame) {
    updateEvent([](KLVQualityIndicatorFigures& f) { ++f.errorRecv; });
    if (transportType() != KLVTransportTypeAudioPPCom) {
        dispatchNackOrResendCommand();
        return;
    }
    // The audio modem may still be sending the rest of a frame whose length was misread: wait
    // for it to finish before answering.
    uint64_t payloadLength = 0;
    if (auto parsed = KLVFramedCommand::commandWithFramedData(frame, KLVDirectionResponse)) {
        if (parsed->command() && parsed->command()->payloadData()) {
            payloadLength = parsed->command()->payloadData()->length();
        }
    }
    uint64_t pending = payloadLength - static_cast<uint64_t>(frame.size()) + kHoldOffFrameOverhead;
    rejectInvalidData_ = true;
    startTimeout(static_cast<double>(std::min(pending, kHoldOffMaxBytes) + 1) *
                 kHoldOffSecondsPerByte);
}

void KLVCommandManager::processReceivedError(const platform::Error& error) {
    if (error.code == KLVReaderErrorTransportFailure) {
        reset();
    } else if (state_ != Idle) {
        dispatchNackOrResendCommand();
    }
}

} // namespace payment
