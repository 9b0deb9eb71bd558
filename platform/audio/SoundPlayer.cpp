/*
 * Plays a decoded sound through a stream opened from the session. The stream's output callback
 * copies samples until the last one, and that or a stream failure posts the end to the main queue,
 * where the stream is closed and the completion handler called. The playback counter ties a posted
 * end to its playback: play and stop both raise it, so an outdated end finds another number and
 * does nothing.
 */
#include "platform/audio/SoundPlayer.h"

#include "platform/audio/AudioError.h"
#include "platform/audio/AudioSession.h"
#include "platform/audio/SampleConversion.h"
#include "platform/dispatch/MainQueue.h"

#include <algorithm>

namespace platform::audio {

Result<std::shared_ptr<SoundPlayer>> SoundPlayer::create(const std::filesystem::path& wavFile,
                                                         AudioSession& session) {
    auto sound = SoundFile::readWav(wavFile);
    if (!sound)
        return sound.error();
    return std::make_shared<SoundPlayer>(std::move(*sound), session);
}

SoundPlayer::SoundPlayer(SoundFile sound, AudioSession& session)
    : sound_(std::move(sound)), session_(session) {}

SoundPlayer::~SoundPlayer() {
    stop();
}

Result<void> SoundPlayer::play(Finished finished) {
    if (playing_.load())
        return AudioError::make(AudioError::AlreadyRunning, "the sound is playing");
    // After the last sample playing_ is already false, but the old stream stays open until its end
    // runs on the main queue. This closes it and drops its handler.
    stop();
    StreamCallbacks callbacks;
    callbacks.output = [this](AudioBlock block) {
        render(block);
    };
    callbacks.failed = [this](const Error&) {
        endOnMainQueue(false);
    };
    auto stream = session_.openStream(StreamFormat::float32Stereo(), std::move(callbacks));
    if (!stream)
        return stream.error();
    stream_ = std::move(*stream);
    position_ = 0;
    ++playback_;
    finished_ = std::move(finished);
    // Set before the stream starts, because render leaves blocks untouched while this is false.
    // The position is reset earlier for the same reason: the callback may run as soon as start is
    // called.
    playing_.store(true);
    auto started = stream_->start();
    if (!started) {
        playing_.store(false);
        stream_.reset();
        finished_ = nullptr;
        return started.error();
    }
    return {};
}

void SoundPlayer::stop() {
    playing_.store(false);
    ++playback_;
    if (stream_)
        stream_->stop();
    stream_.reset();
    finished_ = nullptr;
}

// On the audio thread: copies the next samples and, after the last one, hands the end to the
// main queue, which closes the stream there.
void SoundPlayer::render(AudioBlock block) {
    if (!playing_.load())
        return;
    const auto& samples = sound_.samples();
    // Counts single floats, two to a frame. With 1000 samples left and 256-frame blocks, the first
    // call copies 512 and the second the remaining 488, leaving the rest of that block as it came.
    std::size_t count = std::min(block.frames() * 2, samples.size() - position_);
    std::copy_n(samples.data() + position_, count, block.float32().begin());
    position_ += count;
    if (position_ < samples.size())
        return;
    // Further callbacks return early until the main queue has closed the stream.
    playing_.store(false);
    endOnMainQueue(true);
}

// The end of a playback that was stopped or replaced meanwhile is dropped.
void SoundPlayer::endOnMainQueue(bool successfully) {
    // The queued task neither keeps the player alive nor touches one that has been destroyed. The
    // counter is captured now, when the end is posted, and compared when the task runs.
    std::weak_ptr<SoundPlayer> weak = weak_from_this();
    mainQueue().async([weak, playback = playback_.load(), successfully] {
        auto self = weak.lock();
        if (self && self->playback_.load() == playback)
            self->end(successfully);
    });
}

void SoundPlayer::end(bool successfully) {
    // Taken out first and called last, so that the handler may start the sound again without its
    // new stream or handler being cleared here.
    auto finished = std::move(finished_);
    finished_ = nullptr;
    playing_.store(false);
    if (stream_)
        stream_->stop();
    stream_.reset();
    if (finished)
        finished(successfully);
}

} // namespace platform::audio
