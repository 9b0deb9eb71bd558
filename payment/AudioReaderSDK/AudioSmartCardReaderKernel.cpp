/*
 * Drives the reader's EMV kernel through numbered messages that reset it, load parameters, read
 * its configuration and run a transaction. A transaction is a dialogue: emvInitProcessingWithData
 * sends the first message, and as long as the reply names another CID than processing,
 * answerKernel puts the request to the delegate and sends the answer back. The data of the replies
 * gathers in one buffer, which feeds the delegate and the final response.
 */
#include "payment/AudioReaderSDK/AudioSmartCardReader.h"

#include "payment/AudioReaderSDK/ASCError.h"
#include "payment/AudioReaderSDK/EMVTLV.h"
#include "payment/AudioReaderSDK/KernelParameterChunks.h"
#include "platform/foundation/SecureZero.h"

namespace payment {

namespace {

constexpr int kResetCid = 1;
constexpr int kLoadCid = 2;
constexpr int kConfigurationCid = 3;
constexpr int kProcessingCid = 4;
// These three work in both directions: the kernel names one as its reply's CID to ask for
// something, and the host's answer goes back under the same number.
constexpr int kCardHolderSelectionCid = 0x10;
constexpr int kPanCheckCid = 0x20;
constexpr int kOnlineProcessingCid = 0x30;
constexpr long kInvalidCode = -21;

platform::Error invalidCid() {
    return PREFIX_makeError(kInvalidCode, "Invalid CID");
}

// The reply's data when it holds a whole status record.
platform::Result<platform::Bytes> statusRecordData(const platform::Result<MessageResponse>& reply) {
    if (!reply.ok()) {
        return reply.error();
    }
    // Missing data becomes empty data and goes through the same completeness check, so callers can
    // build their response from the result without checking it again.
    platform::Bytes data = reply->data().value_or(platform::Bytes{});
    if (!KernelStatusRecord::isComplete(data)) {
        return PREFIX_makeError(kInvalidCode, "Invalid data received");
    }
    return data;
}

void append(platform::Bytes& collected, const MessageResponse& reply) {
    if (reply.data()) {
        collected.insert(collected.end(), reply.data()->begin(), reply.data()->end());
    }
}

// The kernel's next message once the host answered its `request`; its data joins `collected`.
platform::Result<MessageResponse> answerKernel(AudioSmartCardReader& reader, int request,
                                               EMVKernelDelegate& delegate,
                                               platform::Bytes& collected) {
    platform::Bytes tags;
    platform::Bytes answer;
    std::optional<platform::Result<MessageResponse>> reply;
    switch (request) {
    case kCardHolderSelectionCid:
        answer = delegate.onCardHolderSelectionRequest(collected);
        reply = reader._responseToCardHolderSelection(answer);
        break;
    case kPanCheckCid:
        answer = delegate.onPanCheckingRequest(collected);
        reply = reader._responseToCheckForPAN(answer);
        break;
    case kOnlineProcessingCid:
        // The online request gets re-encoded tags, while the two requests above get the collected
        // bytes as they stand.
        tags = AudioSmartCardReader::preprocessTags(collected);
        answer = delegate.onOnlineProcessingRequest(tags);
        reply = reader._responseToOnlineProcessing(answer);
        break;
    default:
        return invalidCid();
    }
    // Both buffers are wiped before the reply is checked, so the failure return below leaves
    // neither behind. The default branch returns earlier, when both are still empty.
    platform::secureZero(answer);
    platform::secureZero(tags);
    if (!reply->ok()) {
        return invalidCid();
    }
    append(collected, **reply);
    if (request == kOnlineProcessingCid) {
        // The tags are built anew because collected has just grown by the reply to the online
        // answer, which the delegate needs for its decision to confirm or reverse.
        tags = AudioSmartCardReader::preprocessTags(collected);
        delegate.onConfirmOrReverseOnlineRequest(tags);
        platform::secureZero(tags);
    }
    return std::move(*reply);
}

} // namespace

void AudioSmartCardReader::setEmvDelegate(std::shared_ptr<EMVKernelDelegate> delegate) {
    std::lock_guard lock(stateMutex_);
    emvDelegate_ = std::move(delegate);
}

std::shared_ptr<EMVKernelDelegate> AudioSmartCardReader::emvDelegate() const {
    std::lock_guard lock(stateMutex_);
    return emvDelegate_;
}

// Decodes the tags, adds a 0x9F53 entry with the same data for each 0xC9 entry, and encodes the
// list again; the 0xC9 entries stay. Input that cannot be decoded gives empty bytes, not an error.
platform::Bytes AudioSmartCardReader::preprocessTags(const platform::Bytes& tags) {
    auto decoded = EMVTLV::decodeTags(tags);
    if (!decoded.ok()) {
        return {};
    }
    for (const auto& c9 : EMVTLV::findTag(0xC9, *decoded)) {
        decoded->emplace_back(0x9F53, c9.data());
    }
    platform::Bytes encoded = EMVTLV::encodeTags(*decoded);
    // The decoded list is a second copy of the tag values, so it is wiped once the encoded form
    // exists.
    EMVTLV::secureZero(*decoded);
    return encoded;
}

platform::Result<ResetParametersResponse> AudioSmartCardReader::emvResetParameters() {
    auto data = statusRecordData(emvTransmitMessageCID(kResetCid, {}, true));
    if (!data.ok()) {
        return data.error();
    }
    return ResetParametersResponse(*data);
}

platform::Result<LoadParametersResponse>
AudioSmartCardReader::emvLoadParameters(const platform::Bytes& parameters, int chunkSize) {
    auto chunks = kernelParameterChunks(parameters, chunkSize);
    if (!chunks.ok()) {
        return chunks.error();
    }
    std::optional<platform::Result<MessageResponse>> reply;
    // Chunks go out in order and the first failure stops the rest. For the earlier chunks it is
    // enough that the exchange succeeded; only the last reply is checked for a whole status
    // record.
    for (const auto& chunk : *chunks) {
        reply = emvTransmitMessageCID(kLoadCid, chunk, true);
        if (!reply->ok()) {
            break;
        }
    }
    auto data = statusRecordData(*reply);
    if (!data.ok()) {
        return data.error();
    }
    return LoadParametersResponse(*data);
}

platform::Result<ConfigurationParametersResponse>
AudioSmartCardReader::emvGetConfigurationParameters() {
    auto reply = emvTransmitMessageCID(kConfigurationCid, {}, false);
    if (!reply.ok()) {
        return reply.error();
    }
    auto tags = EMVTLV::decodeTags(reply->data().value_or(platform::Bytes{}));
    if (!tags.ok()) {
        return tags.error();
    }
    return ConfigurationParametersResponse(*tags);
}

platform::Result<MessageResponse>
AudioSmartCardReader::_responseToCardHolderSelection(const platform::Bytes& answer) {
    return emvTransmitMessageCID(kCardHolderSelectionCid, answer, true);
}

platform::Result<MessageResponse>
AudioSmartCardReader::_responseToCheckForPAN(const platform::Bytes& answer) {
    return emvTransmitMessageCID(kPanCheckCid, answer, true);
}

platform::Result<MessageResponse>
AudioSmartCardReader::_responseToOnlineProcessing(const platform::Bytes& answer) {
    return emvTransmitMessageCID(kOnlineProcessingCid, answer, true);
}

platform::Result<TransactionResponse>
AudioSmartCardReader::emvInitProcessingWithData(const platform::Bytes& data) {
    auto reply = emvTransmitMessageCID(kProcessingCid, data, true);
    if (!reply.ok()) {
        return reply.error();
    }
    // The delegate is fetched once, so one set during a transaction takes effect with the next.
    // Without a delegate, the base class answers with its defaults and the loop needs no null
    // check.
    auto delegate = emvDelegate();
    if (!delegate) {
        delegate = std::make_shared<EMVKernelDelegate>();
    }
    // Collecting starts with the host's own data, so the tags it sent are also part of what the
    // delegate and the response see.
    platform::Bytes collected = data;
    append(collected, *reply);
    // Replies with CIDs 0x10, 0x30 and then 4 make two rounds. An unknown CID also ends the loop,
    // since answerKernel turns it into an error.
    while (reply.ok() && reply->cid() != kProcessingCid) {
        reply = answerKernel(*this, reply->cid(), *delegate, collected);
    }
    // The response is built before the error check so that the buffer can be wiped at one place
    // for both outcomes.
    TransactionResponse response(preprocessTags(collected));
    platform::secureZero(collected);
    if (!reply.ok()) {
        return reply.error();
    }
    return response;
}

} // namespace payment
