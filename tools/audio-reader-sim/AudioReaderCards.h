#pragma once

#include "platform/foundation/Bytes.h"
#include "tools/audio-reader-sim/ReaderAnswer.h"
#include "tools/audio-reader-sim/ReceivedCommand.h"

#include <cstdint>
#include <optional>

namespace ascsim {

struct AudioReaderContents;

// What the reader holds for the smart-card slot, the magnetic head's self-test, random numbers and
// the financial card reads. The defaults are a test card whose values the driver's decoding is
// checked against.
struct CardContents {
    // The smart card in the slot: its answer-to-reset; none when the slot is empty.
    std::optional<platform::Bytes> atr = platform::bytesFromHex("3B 6E 00 00 80 31 80 66");
    bool slotEnabled = false;
    bool cardPowered = false;
    // The last C-APDU the reader passed to the card, without the two leading bytes.
    platform::Bytes lastCapdu;
    // The reader's whole reply to an encrypted C-APDU: two leading bytes, then the card's reply.
    platform::Bytes capduReply = platform::bytesFromHex("00 00 6F 10 90 00");
    platform::Bytes random = platform::bytesFromHex("A5 5A 01 02 03 04 05 06");
    // The reply to the head self-test: its result byte.
    platform::Bytes headTestReply{0x00};

    // The swiped financial card: the reader's reply (a leading byte, a 13-character serial
    // number, a spare byte, the RSA key version, then the encrypted record); none while no card
    // comes, when the reader stays silent.
    std::optional<platform::Bytes> financialReply = sampleFinancialReply();
    // Holder, masked number and expiry; none when the reader has no masked card (it answers
    // STATUS_NO_DATA).
    std::optional<platform::Bytes> maskedReply = sampleMaskedReply();

    static platform::Bytes sampleFinancialReply();
    static platform::Bytes sampleMaskedReply();
};

// Answers the commands of the smart-card slot, the magnetic head's self-test, random numbers and
// the financial card reads; none for a command of another family.
std::optional<Answer> answerCards(AudioReaderContents& contents, const ReceivedCommand& command);

} // namespace ascsim
