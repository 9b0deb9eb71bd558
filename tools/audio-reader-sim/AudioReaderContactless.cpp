/*
 * Passes the packet inside an RF transmit command to the contactless controller and returns its
 * answer as a successful reply. The controller pointer must be set, because it is dereferenced
 * unchecked.
 */
#include "tools/audio-reader-sim/AudioReaderContactless.h"

#include "tools/audio-reader-sim/AudioReaderContents.h"
#include "tools/audio-reader-sim/AudioReaderSystem.h"

namespace ascsim {

namespace {

constexpr uint8_t kRfTransmit = 0x01;

} // namespace

std::optional<Answer> answerContactless(AudioReaderContents& contents,
                                        const ReceivedCommand& command) {
    if (command.type != kTypeContactless || command.subCommand != kRfTransmit) {
        return std::nullopt;
    }
    return ok(contents.contactless.controller->handle(command.data));
}

} // namespace ascsim
