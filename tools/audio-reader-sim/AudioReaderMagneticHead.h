#pragma once

#include "platform/foundation/Bytes.h"
#include "tools/audio-reader-sim/ReaderAnswer.h"
#include "tools/audio-reader-sim/ReceivedCommand.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace ascsim {

struct AudioReaderContents;

// The reader's sub-command that carries one frame of the encrypted magnetic head.
constexpr uint8_t kCardMagneticHead = 0x09;

// The encrypted magnetic head inside the reader: what it holds, the settings the host made, and
// knobs for the replies it sends.
struct MagneticHeadContents {
    // Model (16 bytes), security version and firmware version (two bytes each, hundreds first).
    platform::Bytes identity = identityOf("EMSR-SIM", 205, 1107);
    platform::Bytes serialNumber{0x45, 0x4D, 0x53, 0x52, 0x00, 0x00, 0x00, 0x07};
    platform::Bytes dukptSerial{0xFF, 0xFF, 0x98, 0x76, 0x54, 0x32, 0x10, 0xE0, 0x00, 0x01};
    // Key ID and version, in the order the head lists them.
    std::vector<std::pair<uint8_t, uint32_t>> keys{{0x01, 2}, {0x02, 0}, {0x20, 0x01000003}};
    bool tampered = false;
    platform::Bytes supportedEncryptions{0x00, 0x01, 0x02, 0x04};
    uint8_t tracksRead = 0x03;
    platform::Bytes encryptedCardData{0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F};

    // Set by the host.
    bool enabled = false;
    std::optional<uint8_t> encryption;
    // Show expiration, unmasked digits at start and at end, as last set.
    std::optional<platform::Bytes> maskedData;
    std::vector<platform::Bytes> keyBlocks;
    std::vector<platform::Bytes> firmwareBlocks;
    bool firmwareFinished = false;

    // Knobs: the status the head answers every frame with (0 is success), bytes cut off the end
    // of every reply (a body shorter than its length says), and a reply played as it is.
    uint8_t status = 0;
    size_t missingBytes = 0;
    std::optional<platform::Bytes> rawReply;

    static platform::Bytes identityOf(const char* model, int securityVersion, int firmwareVersion);
};

// Answers the frames of the encrypted magnetic head (command 2/9); none for a command of another
// family.
std::optional<Answer> answerMagneticHead(AudioReaderContents& contents,
                                         const ReceivedCommand& command);

} // namespace ascsim
