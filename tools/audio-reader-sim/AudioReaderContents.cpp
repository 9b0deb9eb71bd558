#include "tools/audio-reader-sim/AudioReaderContents.h"

namespace ascsim {

namespace {

constexpr size_t rsaBlockSize = 256;

// Two leading bytes, then 256 bytes falling from 0xFF to 0x00, so each value occurs once and a
// shifted or reordered block shows.
platform::Bytes sampleRsaReply() {
    platform::Bytes reply{0x01, 0x00};
    for (size_t i = 0; i < rsaBlockSize; ++i) {
        reply.push_back(static_cast<uint8_t>(0xFF - i));
    }
    return reply;
}

} // namespace

AudioReaderContents::AudioReaderContents() : rsaReply(sampleRsaReply()) {}

} // namespace ascsim
