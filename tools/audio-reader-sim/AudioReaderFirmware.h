#pragma once

#include "tools/audio-reader-sim/ReaderAnswer.h"
#include "tools/audio-reader-sim/ReceivedCommand.h"

#include <optional>

namespace ascsim {

struct AudioReaderContents;

// What the reader holds for the firmware update: header, body blocks and end.
struct FirmwareContents {};

// Answers the commands of the firmware update: header, body blocks and end; none for a command of
// another family.
std::optional<Answer> answerFirmware(AudioReaderContents& contents, const ReceivedCommand& command);

} // namespace ascsim
