/*
 * Answers plain and encrypted EMV messages. A plain payload is first cut into a CID request. One
 * without a CRC is offered to the core's CIDs and then to the kernel's, while one with a CRC goes
 * straight to the kernel. What neither knows, or what cannot be cut, gets the scripted relay reply
 * or a refusal. The core's replies are built from EmvContents, whose cardStatus bits carry the
 * slot and power state from one command to the next.
 */
#include "tools/audio-reader-sim/AudioReaderEmv.h"

#include "payment/AudioReaderSDK/ASCCrc.h"
#include "payment/AudioReaderSDK/ASCStatus.h"
#include "payment/AudioReaderSDK/MessageResponse.h"
#include "tools/audio-reader-sim/AudioReaderContents.h"
#include "tools/audio-reader-sim/AudioReaderKernel.h"
#include "tools/audio-reader-sim/AudioReaderSessionCrypto.h"
#include "tools/audio-reader-sim/AudioReaderSystem.h"

namespace ascsim {

namespace {

using platform::Bytes;

constexpr uint8_t kEncryptedMessage = 0x20;
constexpr uint8_t kPlainMessage = 0x21;
constexpr size_t kCrcSize = 2;
constexpr size_t kTimeoutSize = 4;
constexpr uint16_t kCardInSlot = 0x100;
constexpr uint16_t kCardPowered = 0x200;

enum : uint8_t {
    CidConfiguration = 3,
    CidCardStatus = 5,
    CidCardEMVReset = 6,
    CidCardReset = 7,
    CidCardPowerOff = 8,
    CidWaitForCard = 9,
    CidChecksum = 10,
};

// A CID message as the reader cut it: the core's carry no CRC, the kernel's end with one.
struct CidRequest {
    uint8_t cid = 0;
    Bytes data;
    bool checked = false;
};

// Accepts two exact sizes: header plus data, or the same with a two-byte CRC behind it. With 3
// data bytes that is kHeaderSize + 3 or kHeaderSize + 5, and other sizes give none. The size test
// comes before payload[1] is read, so a short payload is not read past its end.
std::optional<CidRequest> cidRequest(const Bytes& payload) {
    auto message = payment::MessageResponse::parse(payload);
    if (!message || payload.size() < payment::MessageResponse::kHeaderSize || payload[1] != 0) {
        return std::nullopt;
    }
    CidRequest request{static_cast<uint8_t>(message->cid()), *message->data(), false};
    const size_t end = payment::MessageResponse::kHeaderSize + request.data.size();
    if (payload.size() == end) {
        return request;
    }
    if (payload.size() != end + kCrcSize) {
        return std::nullopt;
    }
    // The CRC covers header and data, starts from 0 and is sent high byte first.
    const uint16_t crc = payment::PREFIX_crc16ccit(payload.data(), end, 0);
    if (payload[end] != (crc >> 8) || payload[end + 1] != (crc & 0xFF)) {
        return std::nullopt;
    }
    request.checked = true;
    return request;
}

void appendWord(Bytes& bytes, uint16_t word) {
    bytes.push_back(static_cast<uint8_t>(word >> 8));
    bytes.push_back(static_cast<uint8_t>(word & 0xFF));
}

Bytes cardStatus(const EmvContents& emv) {
    Bytes reply;
    appendWord(reply, emv.cardResult);
    appendWord(reply, emv.cardStatus);
    return reply;
}

// A card in the slot is powered and gives its answer-to-reset; an empty slot only its status.
Bytes cardReset(EmvContents& emv) {
    if ((emv.cardStatus & kCardInSlot) == 0) {
        return cardStatus(emv);
    }
    // The power bit is set before the status is written, so the reply already shows it: with the
    // defaults, status 0x0100 becomes 0x0300 and the reply starts 00 00 03 00, followed by the
    // answer-to-reset.
    emv.cardStatus |= kCardPowered;
    Bytes reply = cardStatus(emv);
    reply.insert(reply.end(), emv.atr.begin(), emv.atr.end());
    return reply;
}

Answer replyTo(uint8_t cid, const Bytes& data) {
    return ok(payment::cidMessage(cid, data));
}

// The wait for a card answers once one is in the slot; until then the reader keeps silent and a
// test plays the answer when its card "arrives".
Answer waitForCard(EmvContents& emv, const Bytes& data) {
    // Just the size of the timeout is checked. Its value is not used, as no time passes here.
    if (data.size() != kTimeoutSize) {
        return refused(payment::ASCStatus_STATUS_INVALID_COMMAND_DATA);
    }
    if ((emv.cardStatus & kCardInSlot) == 0) {
        return silence();
    }
    // Finding a card also powers it, because the reply is built by the same function as the
    // resets.
    return replyTo(CidWaitForCard, cardReset(emv));
}

Answer checksum(const EmvContents& emv, const Bytes& name) {
    // The name must arrive with its terminating zero. The empty test comes first because back() on
    // an empty container is undefined.
    if (name.empty() || name.back() != 0x00) {
        return refused(payment::ASCStatus_STATUS_INVALID_NAME);
    }
    Bytes reply;
    appendWord(reply, emv.checksumResult);
    reply.insert(reply.end(), emv.checksum.begin(), emv.checksum.end());
    return replyTo(CidChecksum, reply);
}

std::optional<Answer> coreCid(EmvContents& emv, const CidRequest& request) {
    switch (request.cid) {
    case CidConfiguration:
        return replyTo(request.cid, emv.configuration);
    case CidCardStatus:
        return replyTo(request.cid, cardStatus(emv));
    case CidCardEMVReset:
    case CidCardReset:
        return replyTo(request.cid, cardReset(emv));
    case CidCardPowerOff:
        // Clears the power bit and leaves the others, so 0x0300 goes back to 0x0100 and the card
        // still counts as being in the slot.
        emv.cardStatus &= static_cast<uint16_t>(~kCardPowered);
        return replyTo(request.cid, cardStatus(emv));
    case CidWaitForCard:
        return waitForCard(emv, request.data);
    case CidChecksum:
        return checksum(emv, request.data);
    default:
        return std::nullopt;
    }
}

Answer relayed(const EmvContents& emv) {
    if (emv.relayReply) {
        return ok(*emv.relayReply);
    }
    return refused(payment::ASCStatus_STATUS_INVALID_FORMAT);
}

Answer plainMessage(AudioReaderContents& c, const Bytes& payload) {
    auto request = cidRequest(payload);
    if (!request) {
        return relayed(c.emv);
    }
    // CID 3 is known to both the core and the kernel, and the CRC decides between them: without
    // one the core's configuration is returned, with one the kernel's.
    if (!request->checked) {
        if (auto answer = coreCid(c.emv, *request)) {
            return *answer;
        }
    }
    if (auto reply = answerKernelCid(c, request->cid, request->data)) {
        return ok(*reply);
    }
    return relayed(c.emv);
}

} // namespace

std::optional<Answer> answerEmvMessages(AudioReaderContents& contents,
                                        const ReceivedCommand& command) {
    if (command.type != kTypeCard) {
        return std::nullopt;
    }
    switch (command.subCommand) {
    case kPlainMessage:
        return plainMessage(contents, command.data);
    case kEncryptedMessage:
        // A scripted reply takes precedence over the session here, whereas a plain message reaches
        // it only after the core and the kernel have passed.
        return contents.emv.relayReply ? relayed(contents.emv)
                                       : answerEncryptedMessage(contents, command.data);
    default:
        return std::nullopt;
    }
}

} // namespace ascsim
