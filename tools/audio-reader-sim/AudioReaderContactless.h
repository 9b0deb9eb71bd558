#pragma once

#include "tools/audio-reader-sim/ReaderAnswer.h"
#include "tools/audio-reader-sim/ReceivedCommand.h"

#include <optional>

namespace ascsim {

struct AudioReaderContents;

// What the reader holds for RF transmit: packets for the contactless controller.
struct ContactlessContents {};

// Answers the commands of RF transmit: packets for the contactless controller; none for a command
// of another family.
std::optional<Answer> answerContactless(AudioReaderContents& contents,
                                        const ReceivedCommand& command);

} // namespace ascsim
