#pragma once

#include "platform/foundation/Bytes.h"
#include "tools/audio-reader-sim/ReaderAnswer.h"
#include "tools/audio-reader-sim/ReceivedCommand.h"

#include <cstdint>
#include <optional>

namespace ascsim {

struct AudioReaderContents;

// What the reader holds for the EMV message channel: the card in the slot as its core reports
// it, the core's configuration and checksum, and a scripted answer to relayed messages.
struct EmvContents {
    // The card-status reply: a result code and the status bits (0x100 a card is in the slot,
    // 0x200 it is powered; the resets power it, the power-off ends that).
    uint16_t cardResult = 0x0000;
    uint16_t cardStatus = 0x0100;
    // The card's answer-to-reset, after the status in the reset replies.
    platform::Bytes atr{0x3B, 0x68, 0x00, 0x00, 0x80, 0x66, 0xA2, 0x06, 0x02, 0x01, 0x32, 0x0E};
    platform::Bytes configuration{0x01, 0x02, 0x00, 0x10};
    uint16_t checksumResult = 0x0000;
    platform::Bytes checksum{0x5C, 0x1D, 0x0E, 0x88, 0x41, 0x3F, 0xA2, 0x70};
    // When set, the reply to every relayed message: an encrypted one, and a plain one that is no
    // CID message the reader knows. Unset, an encrypted message goes to the reader's session and
    // a plain one is refused as malformed.
    std::optional<platform::Bytes> relayReply;
};

// Answers the commands of the EMV message channel: relayed messages and the CID messages of the
// core; none for a command of another family.
std::optional<Answer> answerEmvMessages(AudioReaderContents& contents,
                                        const ReceivedCommand& command);

} // namespace ascsim
