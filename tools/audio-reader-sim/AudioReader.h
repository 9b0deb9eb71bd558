#pragma once

#include "platform/foundation/Bytes.h"
#include "tools/audio-reader-sim/AudioReaderContents.h"
#include "tools/audio-reader-sim/ReceivedCommand.h"
#include "tools/reader-sim-common/KnobCount.h"
#include "tools/reader-sim-common/ReaderState.h"

#include <cstdint>
#include <vector>

namespace ascsim {

using readersim::kAlways;

// How the reader misbehaves; tests set them between commands.
struct AudioReaderKnobs {
    int silentCommands = 0;      // recorded, not answered
    int statusCommands = 0;      // answered with `status` and no data
    uint8_t status = 0;          // a reader status, 1..128
    int corruptChecksums = 0;    // answered with the CRC's low byte inverted
    int synsBeforeAnswer = 0;    // SYN frames sent in front of every answer, as a busy reader does
    bool deafToWakeTone = false; // stays asleep: no SYN, no answers
};

// The audio smart-card reader apart from its modem: bytes heard in, frames to play out. It
// sleeps until the wake tone, greets with a SYN, answers command frames from its contents and
// its knobs, and records every command for tests. Thread-safe: the audio thread feeds it while
// a test turns its knobs.
class AudioReader : public readersim::ReaderState<AudioReaderKnobs, ReceivedCommand> {
public:
    static platform::Bytes syn();

    // The wake tone was heard: a sleeping reader wakes and sends a SYN; an awake one says nothing.
    std::vector<platform::Bytes> wake();
    // Bytes from the host in any chunking; garbage and keep-alive bytes between frames are skipped.
    std::vector<platform::Bytes> receive(const platform::Bytes& bytes);
    bool isAwake() const;
    // Bytes heard outside any frame: the host's keep-alive bytes and line noise.
    size_t strayBytes() const;
    // Lost power (unplugged): asleep, and a partly heard frame is gone.
    void powerDown();

    void setContents(const AudioReaderContents& contents);
    AudioReaderContents contents() const;

    std::vector<ReceivedCommand> commands() const;

private:
    void cutFrames(std::vector<platform::Bytes>& out);
    void handle(const ReceivedCommand& command, std::vector<platform::Bytes>& out);

    AudioReaderContents contents_;
    platform::Bytes heard_;
    bool awake_ = false;
    size_t strayBytes_ = 0;
};

} // namespace ascsim
