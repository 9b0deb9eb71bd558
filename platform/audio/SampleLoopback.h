#pragma once

#include "platform/audio/DuplexStream.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace platform::audio {

class LoopbackWire;

// A cable between two sound cards, driven by hand: what one end plays is, sample for sample,
// what the other end records. The host end stands for this machine's sound device, the device
// end for whatever hangs on the jack (a reader emulator). Both ends hand out streams through
// the AudioBackend interface, so code under test cannot tell the loopback from a device.
//
// Nothing runs by itself: `advance` moves a shared sample clock and calls every running
// stream's callbacks on the calling thread, block by block, in an order fixed by the clock:
// a stream renders a block when the clock reaches the block's first frame and records it when
// the clock passes its last frame. A frame rendered by one end is recorded by the other end at
// the same clock position, so there is no latency and no loss; frames no stream rendered are
// silence. Several streams on one end are mixed (summed); with one stream the samples pass
// unchanged. Ends of different sample formats are converted (16-bit to float and back by
// 32768, mono to stereo by copying, stereo to mono by taking the left channel).
class SampleLoopback {
public:
    SampleLoopback();
    ~SampleLoopback();
    SampleLoopback(const SampleLoopback&) = delete;
    SampleLoopback& operator=(const SampleLoopback&) = delete;

    std::shared_ptr<AudioBackend> hostEnd() const;
    std::shared_ptr<AudioBackend> deviceEnd() const;

    // Moves the clock by `frames`, running every block that falls due.
    void advance(std::size_t frames);
    // Advances block by block (of `step` frames) until `done` holds; false when `maxFrames`
    // passed first.
    bool advanceUntil(const std::function<bool()>& done, std::size_t maxFrames,
                      std::size_t step = standardFramesPerBlock);
    // Frames since the loopback was made.
    uint64_t now() const;

    // While unplugged every end records silence; streams keep running.
    void setConnected(bool connected);
    bool isConnected() const;

private:
    std::shared_ptr<LoopbackWire> wire_;
};

} // namespace platform::audio
