#include "tools/audio-reader-sim/AudioReaderMagneticHead.h"

#include "tools/audio-reader-sim/AudioReaderContents.h"

namespace ascsim {

std::optional<Answer> answerMagneticHead(AudioReaderContents&, const ReceivedCommand&) {
    return std::nullopt;
}

} // namespace ascsim
