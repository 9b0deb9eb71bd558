#include "tools/audio-reader-sim/AudioReaderCardWait.h"

#include "tools/audio-reader-sim/AudioReaderContents.h"

namespace ascsim {

std::optional<Answer> answerCardWait(AudioReaderContents&, const ReceivedCommand&) {
    return std::nullopt;
}

} // namespace ascsim
