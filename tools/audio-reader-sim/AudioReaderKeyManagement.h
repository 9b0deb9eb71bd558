#pragma once

#include "platform/foundation/Bytes.h"
#include "tools/audio-reader-sim/ReaderAnswer.h"
#include "tools/audio-reader-sim/ReceivedCommand.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace ascsim {

struct AudioReaderContents;

// What the reader holds for key versions, key and vector loads, RSA keys and the key list.
struct KeyManagementContents {
    uint32_t ipekVersion = 0x00000004;
    uint32_t kekVersion = 0x00000005;
    // The keys and the vector as loaded (the initial key without the two zero bytes before it).
    platform::Bytes ipek;
    platform::Bytes kek;
    platform::Bytes initialVector;
    // The DUKPT key serial number.
    platform::Bytes ksn{0xFF, 0xFF, 0x98, 0x76, 0x54, 0x32, 0x10, 0xE0, 0x00, 0x01};
    // The RSA key as loaded: its first 256 bytes, then the rest once that arrives.
    platform::Bytes rsaKey;
    bool rsaKeyAwaitsRest = false;
    // The key types the reader was asked to generate, in order.
    std::vector<uint8_t> generatedKeyTypes;
    // Entries of type, index and 32-bit version.
    platform::Bytes keyList{0x06, 0x00, 0x00, 0x00, 0x00, 0x03, 0x01, 0x00, 0x00, 0x00, 0x00, 0x07};
    // An older reader does not know the key-list command; the host then reads the key versions.
    bool knowsKeyList = true;
};

// Answers the commands of key versions, key and vector loads, RSA keys and the key list; none for a
// command of another family.
std::optional<Answer> answerKeyManagement(AudioReaderContents& contents,
                                          const ReceivedCommand& command);

} // namespace ascsim
