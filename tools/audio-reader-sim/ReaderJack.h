#pragma once

#include "platform/audio/SampleLoopback.h"
#include "platform/audio/TestRouteSource.h"
#include "tools/audio-reader-sim/AudioReaderSim.h"

#include <memory>

namespace ascsim {

// The headset jack with the emulated reader in it: the sample loopback whose device end the
// reader plays, and the route the audio session sees. Code under test gets hostEnd() and
// routeSource() through its audio session; the test drives loopback() and pulls the plug.
class ReaderJack {
public:
    ReaderJack(); // plugged in, the reader's stream running
    ~ReaderJack();

    platform::audio::SampleLoopback& loopback() { return loopback_; }
    std::shared_ptr<platform::audio::AudioBackend> hostEnd() const { return loopback_.hostEnd(); }
    std::shared_ptr<platform::audio::TestRouteSource> routeSource() const { return route_; }
    AudioReaderSim& sim() { return *sim_; }
    AudioReader& reader() { return sim_->reader(); }

    // The route loses the headset, the wire goes silent and the reader loses power.
    void unplug();
    // The route reports the headset again and the reader hears the host; it sleeps until woken.
    void plug();

private:
    platform::audio::SampleLoopback loopback_;
    std::shared_ptr<platform::audio::TestRouteSource> route_;
    std::unique_ptr<AudioReaderSim> sim_;
};

} // namespace ascsim
