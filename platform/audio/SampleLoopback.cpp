/*
 * Joins two simulated sound devices through a shared sample clock. Both ends open streams on one
 * LoopbackWire, which holds the clock, a line of rendered frames for each side and the running
 * streams. Advancing the wire picks the earliest due block again and again, sets the clock to it
 * and lets that stream render into its own side's line or record from the opposite one. Once the
 * target is reached, frames that no running reader still needs are dropped. The wire's mutex is
 * held all the while, callbacks included.
 */
#include "platform/audio/SampleLoopback.h"

#include "platform/audio/AudioError.h"
#include "platform/audio/SampleConversion.h"

#include <algorithm>
#include <deque>
#include <vector>

namespace platform::audio {

namespace {

constexpr int hostSide = 0;
constexpr int deviceSide = 1;
// Larger blocks than this are a mistake, not a format.
constexpr std::size_t largestBlock = 1 << 16;

// What one side has rendered: stereo float frames from `start` on, kept until every reader on
// the other side has recorded them.
struct Line {
    uint64_t start = 0;
    std::deque<float> frames;

    // Positions before `start` were recorded already; the wire never renders there.
    void mix(uint64_t position, const std::vector<float>& stereo) {
        if (position < start)
            return;
        uint64_t end = position + stereo.size() / 2;
        // Grows the line up to the end of this block and fills any gap with silence. With start
        // 100 and 50 frames held, a 64-frame block at 180 ends at 244, so the line becomes 144
        // frames long and frames 150 to 179 are zero.
        if (end > start + frames.size() / 2)
            frames.resize((end - start) * 2, 0.0f);
        std::size_t offset = (position - start) * 2;
        for (std::size_t i = 0; i < stereo.size(); ++i)
            frames[offset + i] += stereo[i];
    }

    // Frames outside the held range keep the zero from the fill, so a stretch nobody rendered is
    // read as silence. Reading removes nothing, because several streams may record the same
    // frames.
    void read(uint64_t position, std::vector<float>& stereo) const {
        std::fill(stereo.begin(), stereo.end(), 0.0f);
        for (std::size_t i = 0; i < stereo.size() / 2; ++i) {
            uint64_t frame = position + i;
            if (frame < start || frame >= start + frames.size() / 2)
                continue;
            std::size_t at = (frame - start) * 2;
            stereo[2 * i] = frames[at];
            stereo[2 * i + 1] = frames[at + 1];
        }
    }

    void dropBefore(uint64_t position) {
        // The count is limited to the frames held, and is zero when the position is not past the
        // start, which avoids unsigned wraparound.
        uint64_t count =
            std::min<uint64_t>(position > start ? position - start : 0, frames.size() / 2);
        frames.erase(frames.begin(), frames.begin() + static_cast<std::ptrdiff_t>(count * 2));
        // The start can move beyond what was held. With start 100 and 50 frames, dropping before
        // 180 erases all 50 and sets start to 180, not 150. A position before the start leaves it
        // where it is.
        start = std::max(start + count, position);
    }
};

} // namespace

class LoopbackStream;

class LoopbackWire {
public:
    // Recursive because advance holds it while stream callbacks run, and those may start or stop
    // streams or ask for the clock on the same thread.
    std::recursive_mutex mutex;
    uint64_t now = 0;
    bool connected = true;
    Line lines[2];                           // lines[side]: what that side rendered
    // Pointers without ownership: a stream enters itself in start and removes itself in stop.
    std::vector<LoopbackStream*> running[2]; // in start order

    void advance(std::size_t frames);

private:
    bool runNextEvent(uint64_t target);
    void trimLines();
};

class LoopbackStream final : public DuplexStream {
public:
    LoopbackStream(std::shared_ptr<LoopbackWire> wire, int side, const StreamFormat& format,
                   StreamCallbacks callbacks)
        : wire_(std::move(wire)), side_(side), format_(format), callbacks_(std::move(callbacks)),
          block_(format.framesPerBlock * bytesPerFrame(format.sampleFormat)),
          stereo_(format.framesPerBlock * 2) {}
    // The wire keeps a raw pointer to a running stream, so the stream has to leave the list before
    // it dies.
    ~LoopbackStream() override { stop(); }

    const StreamFormat& format() const override { return format_; }

    Result<void> start() override {
        std::lock_guard lock(wire_->mutex);
        if (running_)
            return AudioError::make(AudioError::AlreadyRunning, "the stream is running");
        running_ = true;
        // Both positions begin at the current clock. The first render is therefore due at once on
        // the next advance, the first recording one block later, and nothing rendered for earlier
        // frames is recorded by this stream.
        nextOutput_ = nextInput_ = wire_->now;
        wire_->running[side_].push_back(this);
        return {};
    }

    void stop() override {
        std::lock_guard lock(wire_->mutex);
        if (!running_)
            return;
        running_ = false;
        auto& list = wire_->running[side_];
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }

    bool isRunning() const override {
        std::lock_guard lock(wire_->mutex);
        return running_;
    }

    uint64_t outputDue() const { return nextOutput_; }
    // A recording is due when its last frame has passed. A stream started at 0 with 256-frame
    // blocks records frames 0 to 255 at clock 256.
    uint64_t inputDue() const { return nextInput_ + format_.framesPerBlock; }
    uint64_t inputPosition() const { return nextInput_; }

    void renderBlock() {
        // Recording uses the same buffer, so without this an output callback that writes nothing
        // would play back old input.
        std::fill(block_.begin(), block_.end(), std::byte{0});
        AudioBlock block(format_.sampleFormat, block_.data(), format_.framesPerBlock);
        uint64_t position = nextOutput_;
        // The position moves on before the callback runs. If the callback stops and restarts the
        // stream, start resets the position, and adding the block afterwards would shift it.
        nextOutput_ += format_.framesPerBlock;
        if (callbacks_.output)
            callbacks_.output(block);
        std::fill(stereo_.begin(), stereo_.end(), 0.0f);
        addToStereo(ConstAudioBlock(format_.sampleFormat, block_.data(), block.frames()),
                    stereo_.data());
        wire_->lines[side_].mix(position, stereo_);
    }

    void recordBlock() {
        wire_->lines[1 - side_].read(nextInput_, stereo_);
        // The connection is checked when a block is recorded, not when it was rendered, so
        // plugging and unplugging take effect in whole recorded blocks. The input position
        // advances either way, which keeps the stream in step with the clock.
        if (!wire_->connected)
            std::fill(stereo_.begin(), stereo_.end(), 0.0f);
        nextInput_ += format_.framesPerBlock;
        AudioBlock block(format_.sampleFormat, block_.data(), format_.framesPerBlock);
        copyFromStereo(stereo_.data(), block);
        if (callbacks_.input)
            callbacks_.input(ConstAudioBlock(format_.sampleFormat, block_.data(), block.frames()));
    }

private:
    std::shared_ptr<LoopbackWire> wire_;
    int side_;
    StreamFormat format_;
    StreamCallbacks callbacks_;
    std::vector<std::byte> block_;
    std::vector<float> stereo_;
    bool running_ = false;
    uint64_t nextOutput_ = 0;
    uint64_t nextInput_ = 0;
};

void LoopbackWire::advance(std::size_t frames) {
    std::lock_guard lock(mutex);
    uint64_t target = now + frames;
    while (runNextEvent(target)) {
    }
    // The last event may lie before the target. Advancing 300 frames from 0 with 256-frame blocks
    // runs its last events at 256, and the clock still ends at 300.
    now = target;
    trimLines();
}

// Runs the earliest block due at or before `target`: renders before records at the same
// position, the host side before the device side, streams in start order.
bool LoopbackWire::runNextEvent(uint64_t target) {
    LoopbackStream* next = nullptr;
    bool render = false;
    // One past the target, so that an event exactly at the target still counts. The strict
    // comparison below lets the first stream found win a tie, which makes the nesting of these
    // loops the order of priority.
    uint64_t due = target + 1;
    for (bool output : {true, false}) {
        for (int side : {hostSide, deviceSide}) {
            for (auto* stream : running[side]) {
                uint64_t at = output ? stream->outputDue() : stream->inputDue();
                if (at < due) {
                    due = at;
                    next = stream;
                    render = output;
                }
            }
        }
    }
    if (!next)
        return false;
    // Set before the callback, so that it sees the clock at its own block and a stream started
    // from it begins there.
    now = due;
    if (render)
        next->renderBlock();
    else
        next->recordBlock();
    return true;
}

// A side's line is kept back to the slowest running reader on the other side, or to the clock when
// there is none. The start never passes the clock, so blocks rendered ahead keep their frames from
// the clock onwards.
void LoopbackWire::trimLines() {
    for (int side : {hostSide, deviceSide}) {
        uint64_t keepFrom = now;
        for (auto* reader : running[1 - side])
            keepFrom = std::min(keepFrom, reader->inputPosition());
        lines[side].dropBefore(keepFrom);
    }
}

namespace {

class LoopbackEnd final : public AudioBackend {
public:
    LoopbackEnd(std::shared_ptr<LoopbackWire> wire, int side)
        : wire_(std::move(wire)), side_(side) {}

    std::string name() const override {
        return side_ == hostSide ? "loopback host end" : "loopback device end";
    }

    Result<std::unique_ptr<DuplexStream>> openStream(const StreamFormat& format,
                                                     StreamCallbacks callbacks) override {
        if (format.sampleRate != standardSampleRate)
            return AudioError::make(AudioError::BadFormat,
                                    "the loopback runs at the standard sample rate only");
        // A block of zero frames would never move a stream's due position, and advance would loop
        // forever.
        if (format.framesPerBlock == 0 || format.framesPerBlock > largestBlock)
            return AudioError::make(AudioError::BadFormat, "block size out of range");
        return std::unique_ptr<DuplexStream>(
            std::make_unique<LoopbackStream>(wire_, side_, format, std::move(callbacks)));
    }

private:
    std::shared_ptr<LoopbackWire> wire_;
    int side_;
};

} // namespace

// The ends and their streams share ownership of the wire, so they stay valid after the
// SampleLoopback is gone, though the clock then has nothing to drive it.
SampleLoopback::SampleLoopback() : wire_(std::make_shared<LoopbackWire>()) {}

SampleLoopback::~SampleLoopback() = default;

std::shared_ptr<AudioBackend> SampleLoopback::hostEnd() const {
    return std::make_shared<LoopbackEnd>(wire_, hostSide);
}

std::shared_ptr<AudioBackend> SampleLoopback::deviceEnd() const {
    return std::make_shared<LoopbackEnd>(wire_, deviceSide);
}

void SampleLoopback::advance(std::size_t frames) {
    wire_->advance(frames);
}

bool SampleLoopback::advanceUntil(const std::function<bool()>& done, std::size_t maxFrames,
                                  std::size_t step) {
    std::size_t advanced = 0;
    while (!done()) {
        if (advanced >= maxFrames)
            return false;
        // A step of 0 counts as 1, since the loop would otherwise never progress, and the last
        // step is shortened to fit. With step 256 and a limit of 600 the steps are 256, 256 and
        // 88, and done is asked once more after the last.
        std::size_t frames = std::min(std::max<std::size_t>(step, 1), maxFrames - advanced);
        advance(frames);
        advanced += frames;
    }
    return true;
}

uint64_t SampleLoopback::now() const {
    std::lock_guard lock(wire_->mutex);
    return wire_->now;
}

void SampleLoopback::setConnected(bool connected) {
    std::lock_guard lock(wire_->mutex);
    wire_->connected = connected;
}

bool SampleLoopback::isConnected() const {
    std::lock_guard lock(wire_->mutex);
    return wire_->connected;
}

} // namespace platform::audio
