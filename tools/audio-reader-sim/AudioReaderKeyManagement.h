#pragma once

#include "tools/audio-reader-sim/ReaderAnswer.h"
#include "tools/audio-reader-sim/ReceivedCommand.h"

#include <optional>

namespace ascsim {

struct AudioReaderContents;

// What the reader holds for key versions, key and vector loads, RSA keys and the key list.
struct KeyManagementContents {};

// Answers the commands of key versions, key and vector loads, RSA keys and the key list; none for a
// command of another family.
std::optional<Answer> answerKeyManagement(AudioReaderContents& contents,
                                          const ReceivedCommand& command);

} // namespace ascsim
