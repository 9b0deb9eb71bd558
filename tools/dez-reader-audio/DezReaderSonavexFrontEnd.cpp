/*
 * Connects the simulated reader to an audio stream through the Sonavex modem. The input callback
 * feeds the receiver, whose complete frames go through heard() to the reader, and the answers are
 * queued straight into the transmitter that the output callback drains. Both callbacks hold mutex_
 * for their whole run, since receiver, transmitter and wake counter are shared with the public
 * methods.
 */
#include "tools/dez-reader-audio/DezReaderSonavexFrontEnd.h"

#include "payment/ReaderManager/PinPlusReader/transports/audio/SonavexGraph.h"

namespace dezsim {

namespace {

constexpr float kSampleRate = 44100;

// Fractions are cut off: 3 ms is 132.3 samples and becomes 132, 1 ms becomes 44.
int samplesOf(float milliseconds) {
    return static_cast<int>(milliseconds * kSampleRate / 1000);
}

} // namespace

DezReaderSonavexFrontEnd::DezReaderSonavexFrontEnd(
    DezReader& reader, std::shared_ptr<platform::audio::AudioBackend> end)
    : reader_(reader), end_(std::move(end)),
      transmitter_(samplesOf(payment::SonavexGraph::kSymbolMilliseconds)),
      receiver_(samplesOf(payment::SonavexGraph::kToneMilliseconds),
                samplesOf(payment::SonavexGraph::kGapMilliseconds),
                [this](const platform::Bytes& bytes) { heard(bytes); }) {}

DezReaderSonavexFrontEnd::~DezReaderSonavexFrontEnd() {
    // Stops the stream before the codec members its callbacks use are destroyed; stream_ itself
    // goes after them.
    stop();
}

platform::Result<void> DezReaderSonavexFrontEnd::start() {
    if (!stream_) {
        platform::audio::StreamCallbacks callbacks;
        callbacks.input = [this](platform::audio::ConstAudioBlock block) {
            // Held across process(), which calls heard() on this same thread; heard() must
            // therefore not lock again.
            std::lock_guard lock(mutex_);
            receiver_.process(block.float32().data(), block.frames(), 2);
            // Asked once per block, after process(), so frames completed in this block reach the
            // reader before wake() does.
            if (receiver_.takeWakeTone()) {
                ++wakeTones_;
                reader_.wake();
            }
        };
        callbacks.output = [this](platform::audio::AudioBlock block) {
            std::lock_guard lock(mutex_);
            mono_.resize(block.frames());
            transmitter_.render(mono_.data(), mono_.size());
            auto stereo = block.float32();
            for (size_t i = 0; i < mono_.size(); ++i) {
                stereo[2 * i] = mono_[i];
                stereo[2 * i + 1] = mono_[i];
            }
        };
        auto stream =
            end_->openStream(platform::audio::StreamFormat::float32Stereo(), std::move(callbacks));
        if (!stream) {
            return stream.error();
        }
        stream_ = std::move(*stream);
    }
    return stream_->start();
}

void DezReaderSonavexFrontEnd::stop() {
    if (stream_) {
        stream_->stop();
    }
}

int DezReaderSonavexFrontEnd::heardMessages() const {
    std::lock_guard lock(mutex_);
    // Counts frames closed by a marker, including those whose digits could not be converted to
    // bytes.
    return receiver_.messages();
}

int DezReaderSonavexFrontEnd::wakeTones() const {
    std::lock_guard lock(mutex_);
    return wakeTones_;
}

bool DezReaderSonavexFrontEnd::isQuiet() const {
    std::lock_guard lock(mutex_);
    // The transmitter keeps its whole backlog as samples, so this one check covers queued messages
    // too.
    return !transmitter_.isTransmitting();
}

// Bypasses the reader but shares the transmitter, so the bytes follow any answer still being sent.
// Called from outside the callbacks, it needs the lock that heard() already has.
void DezReaderSonavexFrontEnd::sendDigits(const platform::Bytes& bytes) {
    std::lock_guard lock(mutex_);
    transmitter_.queue(bytes);
}

// Called with the lock held, from the input callback.
void DezReaderSonavexFrontEnd::heard(const platform::Bytes& bytes) {
    for (auto& transmission : reader_.receive(bytes)) {
        transmitter_.queue(transmission.bytes);
    }
}

} // namespace dezsim
