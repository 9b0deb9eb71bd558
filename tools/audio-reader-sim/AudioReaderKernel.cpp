#include "tools/audio-reader-sim/AudioReaderKernel.h"

#include "tools/audio-reader-sim/AudioReaderContents.h"

namespace ascsim {

std::optional<platform::Bytes> answerKernelCid(AudioReaderContents&, uint8_t,
                                               const platform::Bytes&) {
    return std::nullopt;
}

} // namespace ascsim
