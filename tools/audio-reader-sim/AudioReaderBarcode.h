#pragma once

#include "platform/foundation/Bytes.h"
#include "tools/audio-reader-sim/ReaderAnswer.h"
#include "tools/audio-reader-sim/ReceivedCommand.h"

#include <deque>
#include <optional>

namespace ascsim {

struct AudioReaderContents;

// The barcode engine: whether it runs, the codes waiting to be collected, each as the reader
// sends it (a type byte or a three-character symbology identifier, then the code), and a knob
// that answers the next start commands as busy.
struct BarcodeContents {
    bool engineOn = false;
    std::deque<platform::Bytes> scans;
    // This many start commands are answered with status 5 before one succeeds.
    int busyStarts = 0;
    int starts = 0;
    int stops = 0;
    int polls = 0;
};

// Answers the commands of the barcode engine (type 5: start, stop, get a scanned code); none for
// a command of another family. A poll answers the oldest waiting code while the engine runs, else
// status 21 (no data).
std::optional<Answer> answerBarcode(AudioReaderContents& contents, const ReceivedCommand& command);

} // namespace ascsim
