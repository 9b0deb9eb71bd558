// What a DEZ+ reader answers to the line speed negotiation's trials and echoes: frames cut from
// the bytes as the link cuts them, each one the link would hand over judged by the negotiation.
// The first byte chooses how the rest arrives: raw bytes in pieces whose sizes come from the
// bytes, or answers (length, payload) framed as the reader frames them. An answer confirms a
// trial exactly when the reply's status word reads success.

#include "fuzz/FuzzInput.h"
#include "payment/ReaderManager/PinPlusReader/KLVCommandCode.h"
#include "payment/ReaderManager/PinPlusReader/KLVCommandPayloadResponse.h"
#include "payment/ReaderManager/PinPlusReader/KLVFrameCutter.h"
#include "payment/ReaderManager/PinPlusReader/KLVStatusWord.h"
#include "payment/ReaderManager/PinPlusReader/transports/audio/KLVPinPlusSpeedNegotiation.h"

#include <algorithm>

using namespace payment;
using platform::Bytes;

namespace {

Bytes readerFrame(const Bytes& payload) {
    Bytes body(3 + payload.size());
    body[0] = static_cast<uint8_t>(payload.size() >> 8);
    body[1] = static_cast<uint8_t>(payload.size() & 0xFF);
    std::copy(payload.begin(), payload.end(), body.begin() + 3);
    auto command = KLVCommand::commandWithData(body, KLVDirectionResponse);
    auto framed = command ? KLVFramedCommand::commandWithDataIncludingHeader(command) : nullptr;
    return framed && framed->framedData() ? *framed->framedData() : body;
}

// The answers the link completes a command with: valid frames that hold a reply payload other
// than an unsolicited message.
void judge(const KLVFramedCommand& frame) {
    const auto& command = frame.command();
    const auto* reply =
        command ? dynamic_cast<const KLVCommandPayloadResponse*>(command->payloadData().get())
                : nullptr;
    if (!frame.isValid() || !reply || reply->moduleID() == KLVModuleUnsolicited) {
        return;
    }
    bool confirmed = KLVPinPlusSpeedNegotiation::isConfirmingAnswer(command);
    fuzz::require(confirmed ==
                  (reply->payloadData().size() >= 4 && reply->status() == KLVStatusSuccess));
}

void cutAndJudge(KLVFrameCutter& cutter, const uint8_t* data, size_t size) {
    cutter.append(data, size);
    while (auto frame = cutter.takeFrame()) {
        judge(*frame);
    }
}

void deliverRaw(const uint8_t* data, size_t size) {
    KLVFrameCutter cutter;
    size_t at = 0;
    while (at < size) {
        size_t piece = std::min<size_t>(size - at, 1 + data[at] % 29);
        cutAndJudge(cutter, data + at, piece);
        at += piece;
    }
}

void deliverAnswers(const uint8_t* data, size_t size) {
    KLVFrameCutter cutter;
    size_t at = 0;
    while (at < size) {
        size_t length = std::min<size_t>(data[at], size - at - 1);
        Bytes frame = readerFrame(Bytes(data + at + 1, data + at + 1 + length));
        at += 1 + length;
        cutAndJudge(cutter, frame.data(), frame.size());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::silenceLog();
    if (size == 0) {
        return 0;
    }
    fuzz::require(!KLVPinPlusSpeedNegotiation::isConfirmingAnswer(nullptr));
    if (data[0] & 1) {
        deliverAnswers(data + 1, size - 1);
    } else {
        deliverRaw(data + 1, size - 1);
    }
    return 0;
}
