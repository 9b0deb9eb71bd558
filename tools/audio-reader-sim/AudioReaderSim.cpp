/*
 * Connects the reader logic to an audio stream. Incoming samples pass the wake-tone detector and
 * then the edge filter into the demodulator, whose callback hands received bytes to the reader.
 * The frames the reader returns are modulated into a sample queue, which the output callback
 * drains. One mutex guards that queue, its play position and the modulator.
 */
#include "tools/audio-reader-sim/AudioReaderSim.h"

#include <algorithm>
#include <array>

namespace ascsim {

namespace {

using payment::BiphaseModulator;
using platform::Bytes;

// More than a response frame can hold; what the demodulator has is taken in one read.
constexpr size_t readChunk = 1024;

} // namespace

AudioReaderSim::AudioReaderSim(std::shared_ptr<platform::audio::AudioBackend> jack)
    : jack_(std::move(jack)), demodulator_([this] { delivered(); }),
      edge_([this](std::span<const int16_t> samples) { demodulator_.process(samples); }) {}

// The stream's callbacks capture this object, so the stream is stopped before any member goes
// away.
AudioReaderSim::~AudioReaderSim() {
    stop();
}

platform::Result<void> AudioReaderSim::start() {
    platform::audio::StreamCallbacks callbacks;
    callbacks.input = [this](platform::audio::ConstAudioBlock block) {
        input(block.int16());
    };
    callbacks.output = [this](platform::audio::AudioBlock block) {
        output(block.int16());
    };
    auto stream = jack_->openStream(platform::audio::StreamFormat::int16Mono(), callbacks);
    if (!stream) {
        return stream.error();
    }
    stream_ = std::move(stream.value());
    return stream_->start();
}

void AudioReaderSim::stop() {
    if (stream_) {
        stream_->stop();
    }
}

void AudioReaderSim::input(std::span<const int16_t> samples) {
    // The wake tone is handled first, so the frames it causes are queued ahead of answers to bytes
    // in the same block. The samples go on to the demodulator either way.
    if (wakeTone_.feed(samples)) {
        ++wakeTones_;
        queue(reader_.wake());
    }
    edge_.feed(samples);
}

void AudioReaderSim::delivered() {
    std::array<uint8_t, readChunk> chunk;
    const size_t n = demodulator_.receiveBuffer().read(chunk);
    queue(reader_.receive(Bytes(chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(n))));
}

void AudioReaderSim::queue(const std::vector<Bytes>& frames) {
    // Without this, an empty list would still send a lone closing half cell.
    if (frames.empty()) {
        return;
    }
    // Joined into one burst, so that the closing half cell comes once, after the last frame.
    Bytes burst;
    for (const auto& frame : frames) {
        burst.insert(burst.end(), frame.begin(), frame.end());
    }
    transmit(burst);
}

void AudioReaderSim::transmit(const Bytes& bytes) {
    std::lock_guard lock(outMutex_);
    // New samples go behind those not yet played, so a burst never cuts off an earlier one.
    const size_t at = out_.size();
    out_.resize(at + bytes.size() * BiphaseModulator::samplesPerByte +
                BiphaseModulator::samplesPerHalfCell);
    const std::span<int16_t> samples(out_.data() + at, out_.size() - at);
    const size_t written = modulator_.encode(bytes, samples);
    modulator_.encodeHalfCell(
        samples.subspan(written).first<BiphaseModulator::samplesPerHalfCell>());
}

void AudioReaderSim::output(std::span<int16_t> samples) {
    std::lock_guard lock(outMutex_);
    // With 1000 samples queued and 900 played, a block of 256 takes the last 100, and the queue is
    // then emptied and its position reset.
    const size_t n = std::min(samples.size(), out_.size() - played_);
    std::copy_n(out_.begin() + static_cast<std::ptrdiff_t>(played_), n, samples.begin());
    played_ += n;
    if (played_ == out_.size()) {
        out_.clear();
        played_ = 0;
    }
}

bool AudioReaderSim::isTransmitting() const {
    std::lock_guard lock(outMutex_);
    return played_ < out_.size();
}

void AudioReaderSim::powerDown() {
    {
        // The inner scope releases the lock before the reader is called.
        std::lock_guard lock(outMutex_);
        out_.clear();
        played_ = 0;
    }
    reader_.powerDown();
}

} // namespace ascsim
