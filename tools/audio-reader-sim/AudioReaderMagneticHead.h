#pragma once

#include "tools/audio-reader-sim/ReaderAnswer.h"
#include "tools/audio-reader-sim/ReceivedCommand.h"

#include <optional>

namespace ascsim {

struct AudioReaderContents;

// What the reader holds for the encrypted magnetic head's frames.
struct MagneticHeadContents {};

// Answers the commands of the encrypted magnetic head's frames; none for a command of another
// family.
std::optional<Answer> answerMagneticHead(AudioReaderContents& contents,
                                         const ReceivedCommand& command);

} // namespace ascsim
