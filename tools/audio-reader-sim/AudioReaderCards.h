#pragma once

#include "tools/audio-reader-sim/ReaderAnswer.h"
#include "tools/audio-reader-sim/ReceivedCommand.h"

#include <optional>

namespace ascsim {

struct AudioReaderContents;

// What the reader holds for the smart-card slot, the magnetic head's self-test, random numbers and
// the financial card reads.
struct CardContents {};

// Answers the commands of the smart-card slot, the magnetic head's self-test, random numbers and
// the financial card reads; none for a command of another family.
std::optional<Answer> answerCards(AudioReaderContents& contents, const ReceivedCommand& command);

} // namespace ascsim
