#include "tools/audio-reader-sim/AudioReaderCards.h"

#include "tools/audio-reader-sim/AudioReaderContents.h"

namespace ascsim {

std::optional<Answer> answerCards(AudioReaderContents&, const ReceivedCommand&) {
    return std::nullopt;
}

} // namespace ascsim
