#pragma once

#include "platform/audio/DuplexStream.h"
#include "platform/audio/SoundFile.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace platform::audio {

class AudioSession;

// Plays a decoded sound once on an output stream of its own. Made with std::make_shared (create
// does): the end of a playback reaches the main queue through a weak reference.
class SoundPlayer : public std::enable_shared_from_this<SoundPlayer> {
public:
    // `successfully` is false when the stream failed before the end.
    using Finished = std::function<void(bool successfully)>;

    // A player for the WAV file, playing through the session's backend and volume.
    static Result<std::shared_ptr<SoundPlayer>> create(const std::filesystem::path& wavFile,
                                                       AudioSession& session);
    SoundPlayer(SoundFile sound, AudioSession& session);
    ~SoundPlayer();

    // Starts playing from the beginning; `finished` runs on the main queue once the last sample
    // has been handed to the device. An AudioError when no stream could be opened or started,
    // or when it is playing already; `finished` is then not called.
    Result<void> play(Finished finished);
    // Ends playing at once; `finished` is not called.
    void stop();
    bool isPlaying() const { return playing_.load(); }
    const SoundFile& sound() const { return sound_; }

private:
    void render(AudioBlock block);
    void endOnMainQueue(bool successfully);
    void end(bool successfully);

    SoundFile sound_;
    AudioSession& session_;
    std::unique_ptr<DuplexStream> stream_;
    std::atomic<bool> playing_{false};
    std::size_t position_ = 0;
    std::atomic<uint64_t> playback_{0}; // counts plays and stops
    Finished finished_;
};

} // namespace platform::audio
