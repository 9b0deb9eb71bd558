#pragma once

#include "tools/audio-reader-sim/ReaderAnswer.h"
#include "tools/audio-reader-sim/ReceivedCommand.h"

#include <optional>

namespace ascsim {

struct AudioReaderContents;

// What the reader holds for the EMV message channel: relayed messages and the CID messages of the
// core.
struct EmvContents {};

// Answers the commands of the EMV message channel: relayed messages and the CID messages of the
// core; none for a command of another family.
std::optional<Answer> answerEmvMessages(AudioReaderContents& contents,
                                        const ReceivedCommand& command);

} // namespace ascsim
