#pragma once

#include "platform/foundation/Bytes.h"
#include "tools/audio-reader-sim/ReaderAnswer.h"
#include "tools/audio-reader-sim/ReceivedCommand.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace ascsim {

struct AudioReaderContents;

// One body block as the reader took it.
struct FirmwareBlock {
    uint32_t offset = 0;
    platform::Bytes data;

    bool operator==(const FirmwareBlock&) const = default;
};

// What the reader took of a firmware update: the header, the body blocks in order and whether
// the end came; and a knob that refuses one block.
struct FirmwareContents {
    std::optional<platform::Bytes> header;
    std::vector<FirmwareBlock> blocks;
    int ends = 0;
    // The block of this index (counted from 0 in the update) is answered with `refusalStatus`
    // and not kept.
    std::optional<size_t> refusedBlock;
    uint8_t refusalStatus = 0;
};

// Answers the commands of the firmware update: header (1/5), body blocks (1/6) and end (1/7);
// none for a command of another family.
std::optional<Answer> answerFirmware(AudioReaderContents& contents, const ReceivedCommand& command);

} // namespace ascsim
