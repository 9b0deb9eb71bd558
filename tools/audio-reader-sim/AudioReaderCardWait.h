#pragma once

#include "tools/audio-reader-sim/ReaderAnswer.h"
#include "tools/audio-reader-sim/ReceivedCommand.h"

#include <optional>

namespace ascsim {

struct AudioReaderContents;

// What the reader holds for the wait for any card and the encrypted magnetic card data.
struct CardWaitContents {};

// Answers the commands of the wait for any card and the encrypted magnetic card data; none for a
// command of another family.
std::optional<Answer> answerCardWait(AudioReaderContents& contents, const ReceivedCommand& command);

} // namespace ascsim
