#include "tools/audio-reader-sim/AudioReaderBarcode.h"

#include "tools/audio-reader-sim/AudioReaderContents.h"

namespace ascsim {

std::optional<Answer> answerBarcode(AudioReaderContents&, const ReceivedCommand&) {
    return std::nullopt;
}

} // namespace ascsim
