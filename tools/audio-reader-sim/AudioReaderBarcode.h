#pragma once

#include "tools/audio-reader-sim/ReaderAnswer.h"
#include "tools/audio-reader-sim/ReceivedCommand.h"

#include <optional>

namespace ascsim {

struct AudioReaderContents;

// What the reader holds for the barcode engine.
struct BarcodeContents {};

// Answers the commands of the barcode engine; none for a command of another family.
std::optional<Answer> answerBarcode(AudioReaderContents& contents, const ReceivedCommand& command);

} // namespace ascsim
