#pragma once

#include "payment/AudioReaderSDK/BiphaseDemodulator.h"
#include "platform/audio/SampleLoopback.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace payment::test {

// The reader's side of the jack for the stream's tests: it records every sample it hears and
// demodulates them, and plays samples from a chosen frame on. One-frame blocks place its signal
// on any frame. What it hears is demodulated in blocks of 441 frames, the receiver's buffer,
// since the receiver counts quiet samples within one block.
class ReaderEnd {
public:
    explicit ReaderEnd(platform::audio::SampleLoopback& loopback) {
        demodulator_->setDelivery([this] { take(); });
        platform::audio::StreamCallbacks callbacks{
            [this](platform::audio::ConstAudioBlock block) { hear(block.int16()); },
            [this](platform::audio::AudioBlock block) { play(block.int16()); },
            {},
        };
        auto stream = loopback.deviceEnd()->openStream(platform::audio::StreamFormat::int16Mono(1),
                                                       std::move(callbacks));
        EXPECT_TRUE(stream.ok());
        stream_ = std::move(*stream);
        EXPECT_TRUE(stream_->start().ok());
    }

    // Plays `samples` from frame `at` of the loopback on.
    void playAt(uint64_t at, std::vector<int16_t> samples) {
        std::lock_guard lock(mutex_);
        playFrom_ = at;
        toPlay_ = std::move(samples);
    }

    std::vector<int16_t> heard() const {
        std::lock_guard lock(mutex_);
        return heard_;
    }
    std::vector<uint8_t> received() const {
        std::lock_guard lock(mutex_);
        return received_;
    }

private:
    void hear(std::span<const int16_t> samples) {
        std::vector<int16_t> block;
        {
            std::lock_guard lock(mutex_);
            heard_.insert(heard_.end(), samples.begin(), samples.end());
            if (heard_.size() - demodulated_ < platform::audio::standardFramesPerBlock)
                return;
            const auto from = heard_.begin() + static_cast<std::ptrdiff_t>(demodulated_);
            block.assign(from, heard_.end());
            demodulated_ = heard_.size();
        }
        demodulator_->process(block);
    }
    void play(std::span<int16_t> out) {
        std::lock_guard lock(mutex_);
        for (auto& sample : out) {
            const uint64_t frame = rendered_++;
            const bool inSignal = frame >= playFrom_ && frame - playFrom_ < toPlay_.size();
            sample = inSignal ? toPlay_[frame - playFrom_] : int16_t{0};
        }
    }
    void take() {
        const auto bytes = demodulator_->receiveBuffer().contents();
        demodulator_->receiveBuffer().clear();
        std::lock_guard lock(mutex_);
        received_.insert(received_.end(), bytes.begin(), bytes.end());
    }

    mutable std::mutex mutex_;
    std::unique_ptr<BiphaseDemodulator> demodulator_ = std::make_unique<BiphaseDemodulator>();
    std::unique_ptr<platform::audio::DuplexStream> stream_;
    std::vector<int16_t> heard_;
    std::vector<uint8_t> received_;
    std::vector<int16_t> toPlay_;
    std::size_t demodulated_ = 0;
    uint64_t playFrom_ = 0;
    uint64_t rendered_ = 0;
};

} // namespace payment::test
