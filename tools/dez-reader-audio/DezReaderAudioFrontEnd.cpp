/*
 * Connects the simulated reader to an audio stream through the Manchester modem. Incoming samples
 * go to the receiver, which hands each message to heard(); the reader's answers wait in outgoing_
 * until the output callback, render(), sends them one at a time. mutex_ guards the queue, the
 * counters, the line and the divider, which both callbacks and the public methods use. A divider
 * is the number of samples per bit, so a smaller one is faster.
 */
#include "tools/dez-reader-audio/DezReaderAudioFrontEnd.h"

#include <cmath>

namespace dezsim {

namespace {

constexpr float kSampleRate = 44100;

} // namespace

DezReaderAudioFrontEnd::DezReaderAudioFrontEnd(DezReader& reader,
                                               std::shared_ptr<platform::audio::AudioBackend> end)
    : reader_(reader), end_(std::move(end)),
      receiver_([this](const uint8_t* bytes, size_t length) { heard(bytes, length); }) {
    // Until the host sets another speed this is 44100 / 8 = 5512.5 bits per second.
    transmitter_.setBitRate(kSampleRate / kInitialDivider, kSampleRate);
}

DezReaderAudioFrontEnd::~DezReaderAudioFrontEnd() {
    // The callbacks capture this, and stream_, declared before the receiver, transmitter and
    // buffer, is destroyed after them. The stream therefore has to stop first.
    stop();
}

platform::Result<void> DezReaderAudioFrontEnd::start() {
    // The stream is opened once; a start after stop() reuses it.
    if (!stream_) {
        platform::audio::StreamCallbacks callbacks;
        callbacks.input = [this](platform::audio::ConstAudioBlock block) {
            auto samples = block.float32();
            // mutex_ is not held here because heard() takes it itself, and std::mutex cannot be
            // locked twice by one thread.
            receiver_.process(samples.data(), block.frames(), 2);
        };
        callbacks.output = [this](platform::audio::AudioBlock block) {
            render(block.float32().data(), block.frames());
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

void DezReaderAudioFrontEnd::stop() {
    if (stream_) {
        stream_->stop();
    }
}

void DezReaderAudioFrontEnd::setLine(const AudioLine& line) {
    std::lock_guard lock(mutex_);
    line_ = line;
}

int DezReaderAudioFrontEnd::divider() const {
    std::lock_guard lock(mutex_);
    return divider_;
}

int DezReaderAudioFrontEnd::heardMessages() const {
    std::lock_guard lock(mutex_);
    return heardMessages_;
}

int DezReaderAudioFrontEnd::garbledMessages() const {
    std::lock_guard lock(mutex_);
    return garbledMessages_;
}

bool DezReaderAudioFrontEnd::isQuiet() const {
    std::lock_guard lock(mutex_);
    // A message leaves the queue when its sending begins, so an empty queue alone does not mean
    // silence.
    return outgoing_.empty() && !transmitter_.isTransmitting();
}

void DezReaderAudioFrontEnd::heard(const uint8_t* bytes, size_t length) {
    // The receiver measured the host's bit period: twice the half period, in thousandths.
    auto hostDivider = static_cast<int>(std::lround(receiver_.halfPeriod() / 500.0));
    std::lock_guard lock(mutex_);
    ++heardMessages_;
    // A divider equal to the limit still gets through. A garbled message counts in both counters
    // and never reaches the reader, so it gets no answer.
    if (hostDivider < line_.fastestHostDivider) {
        ++garbledMessages_;
        return;
    }
    for (auto& transmission : reader_.receive(platform::Bytes(bytes, bytes + length))) {
        outgoing_.push_back(std::move(transmission.bytes));
    }
    // The lock is still held, so render() cannot run between queueing and this call: the answers
    // just queued already go out at the new speed.
    followCommunicationParameters();
}

void DezReaderAudioFrontEnd::followCommunicationParameters() {
    auto parameters = reader_.device().communicationParameters;
    if (parameters.empty() || parameters.front() == 0) {
        return;
    }
    // The parameter is in thousandths of a hertz: 11025000 gives 11025 Hz and divider 4. The zero
    // check above keeps the division valid.
    double frequency = parameters.front() / 1000.0;
    divider_ = static_cast<int>(std::lround(kSampleRate / frequency));
}

void DezReaderAudioFrontEnd::render(float* stereo, size_t frames) {
    std::lock_guard lock(mutex_);
    // The next message waits until the transmitter is idle, so the bit rate never changes in the
    // middle of one.
    if (!transmitter_.isTransmitting() && !outgoing_.empty()) {
        auto message = std::move(outgoing_.front());
        outgoing_.pop_front();
        // Sent faster than the line carries, every byte arrives damaged.
        if (divider_ < line_.fastestReaderDivider) {
            for (auto& byte : message) {
                byte ^= 0x5A;
            }
        }
        transmitter_.setBitRate(kSampleRate / static_cast<float>(divider_), kSampleRate);
        transmitter_.queueMessage(message.data(), message.size());
    }
    mono_.resize(frames);
    transmitter_.render(mono_.data(), frames);
    for (size_t i = 0; i < frames; ++i) {
        stereo[2 * i] = mono_[i];
        stereo[2 * i + 1] = mono_[i];
    }
}

} // namespace dezsim
