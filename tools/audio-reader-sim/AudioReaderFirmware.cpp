#include "tools/audio-reader-sim/AudioReaderFirmware.h"

#include "tools/audio-reader-sim/AudioReaderContents.h"

namespace ascsim {

std::optional<Answer> answerFirmware(AudioReaderContents&, const ReceivedCommand&) {
    return std::nullopt;
}

} // namespace ascsim
