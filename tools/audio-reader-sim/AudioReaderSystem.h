#pragma once

#include "tools/audio-reader-sim/ReaderAnswer.h"
#include "tools/audio-reader-sim/ReceivedCommand.h"

#include <cstdint>
#include <optional>

namespace ascsim {

struct AudioReaderContents;

// Command types of the reader.
enum : uint8_t {
    kTypeSystem = 1,
    kTypeCard = 2,
    kTypeKeys = 3,
    kTypeContactless = 4,
    kTypeBarcode = 5,
};

// Power-off: the reader goes to sleep without answering.
constexpr uint8_t kSysPowerOff = 0x03;

// Answers the system commands (identity, battery, serial number, RSA block, key versions,
// custom data, counters, self-test) and the reader-ID commands; none for other commands.
std::optional<Answer> answerSystem(AudioReaderContents& contents, const ReceivedCommand& command);

} // namespace ascsim
