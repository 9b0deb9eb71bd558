#pragma once

#include "platform/audio/AudioSession.h"

#include <algorithm>
#include <atomic>
#include <memory>

namespace ascsim {

// Stands between the audio session and the loopback's host end and watches what the host plays:
// once a write's samples have been rendered and a silent block followed, the writer is no longer
// waiting for the jack but about to run.
class OutputWatch final : public platform::audio::AudioBackend,
                          public std::enable_shared_from_this<OutputWatch> {
public:
    static std::shared_ptr<OutputWatch>
    install(platform::audio::AudioSession& session,
            std::shared_ptr<platform::audio::AudioBackend> end) {
        auto watch = std::make_shared<OutputWatch>(std::move(end));
        session.setBackend(watch);
        return watch;
    }

    explicit OutputWatch(std::shared_ptr<platform::audio::AudioBackend> end)
        : end_(std::move(end)) {}

    std::string name() const override { return end_->name(); }

    platform::Result<std::unique_ptr<platform::audio::DuplexStream>>
    openStream(const platform::audio::StreamFormat& format,
               platform::audio::StreamCallbacks callbacks) override {
        auto output = std::move(callbacks.output);
        callbacks.output = [this, output](platform::audio::AudioBlock block) {
            if (output) {
                output(block);
            }
            auto samples = block.int16();
            const bool sound =
                std::any_of(samples.begin(), samples.end(), [](int16_t s) { return s != 0; });
            if (sound) {
                played_ = true;
            } else if (played_) {
                drained_ = true;
            }
        };
        return end_->openStream(format, std::move(callbacks));
    }

    // A write begins: its samples are still to be played.
    void writeStarted() {
        played_ = false;
        drained_ = false;
    }
    bool drained() const { return drained_.load(); }

private:
    std::shared_ptr<platform::audio::AudioBackend> end_;
    std::atomic<bool> played_{false};
    std::atomic<bool> drained_{false};
};

} // namespace ascsim
