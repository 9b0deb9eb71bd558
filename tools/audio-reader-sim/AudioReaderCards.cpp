/*
 * Answers card and system commands from the values held in CardContents. The command type picks
 * one of two switches, and nullopt means that the command is none of theirs. The slot commands
 * share state and need an order: enable the slot, power on, then send C-APDUs. The financial and
 * masked reads and the system commands look at neither slot flag.
 */
#include "tools/audio-reader-sim/AudioReaderCards.h"

#include "payment/AudioReaderSDK/ASCCardCommands.h"
#include "payment/AudioReaderSDK/ASCStatus.h"
#include "tools/audio-reader-sim/AudioReaderContents.h"
#include "tools/audio-reader-sim/AudioReaderSystem.h"

namespace ascsim {

namespace {

using platform::Bytes;

using namespace payment::asccard;

constexpr size_t financialRequestSize = 2;

Answer powerOn(CardContents& c) {
    if (!c.slotEnabled) {
        return refused(payment::ASCStatus_STATUS_CARD_NOT_ENABLED);
    }
    // The slot is checked before the card, so a disabled slot reports STATUS_CARD_NOT_ENABLED even
    // when it is empty.
    if (!c.atr) {
        return refused(payment::ASCStatus_STATUS_CARD_NOT_PRESENT);
    }
    c.cardPowered = true;
    return ok(*c.atr);
}

Answer encryptedCapdu(CardContents& c, const Bytes& data) {
    if (!c.cardPowered) {
        return refused(payment::ASCStatus_STATUS_CARD_NOT_POWERED);
    }
    // This check keeps the iterator arithmetic below within the data. A command of exactly
    // kApduPrefix bytes passes and leaves lastCapdu empty.
    if (data.size() < kApduPrefix) {
        return refused(payment::ASCStatus_STATUS_INVALID_COMMAND_DATA);
    }
    c.lastCapdu = Bytes(data.begin() + kApduPrefix, data.end());
    return ok(c.capduReply);
}

Answer financialRead(const CardContents& c, const Bytes& data) {
    if (data.size() != financialRequestSize) {
        return refused(payment::ASCStatus_STATUS_INVALID_COMMAND_DATA);
    }
    return c.financialReply ? ok(*c.financialReply) : silence();
}

Answer maskedData(const CardContents& c) {
    return c.maskedReply ? ok(*c.maskedReply) : refused(payment::ASCStatus_STATUS_NO_DATA);
}

std::optional<Answer> cardCommand(CardContents& c, uint8_t sub, const Bytes& data) {
    switch (sub) {
    case kEnableSlot:
        c.slotEnabled = true;
        return ok();
    case kPowerOff:
        // Both flags fall together, so after a power-off the host must enable the slot again
        // before the next power-on.
        c.slotEnabled = false;
        c.cardPowered = false;
        return ok();
    case kPowerOn:
        return powerOn(c);
    case kEncryptedCAPDU:
        return encryptedCapdu(c, data);
    case kFinancialRead:
        return financialRead(c, data);
    case kMaskedData:
        return maskedData(c);
    default:
        return std::nullopt;
    }
}

std::optional<Answer> systemCommand(const CardContents& c, uint8_t sub) {
    switch (sub) {
    case kHeadTest:
        return ok(c.headTestReply);
    case kRandom:
        return ok(c.random);
    default:
        return std::nullopt;
    }
}

} // namespace

Bytes CardContents::sampleFinancialReply() {
    Bytes reply{0x05};
    const Bytes serial = platform::bytesOf(" 1234567890  ");
    reply.insert(reply.end(), serial.begin(), serial.end());
    const Bytes rest = platform::bytesFromHex("00 00 07 3C 9A 51 E2 08 77 D4 10");
    reply.insert(reply.end(), rest.begin(), rest.end());
    return reply;
}

Bytes CardContents::sampleMaskedReply() {
    // The explicit length keeps the embedded zeros, since a string built from the bare literal
    // would end at the first one. The three zero-terminated fields take 11 + 17 + 6 = 34 bytes, so
    // the length must change with the text.
    return platform::bytesOf(std::string("JOHN SMITH\0"
                                         "4111********1111\0"
                                         "12/27\0",
                                         34));
}

std::optional<Answer> answerCards(AudioReaderContents& contents, const ReceivedCommand& command) {
    switch (command.type) {
    case kTypeCard:
        return cardCommand(contents.cards, command.subCommand, command.data);
    case kTypeSystem:
        return systemCommand(contents.cards, command.subCommand);
    default:
        return std::nullopt;
    }
}

} // namespace ascsim
