#include "tools/audio-reader-sim/ReaderJack.h"

namespace ascsim {

ReaderJack::ReaderJack()
    : route_(std::make_shared<platform::audio::TestRouteSource>(
          platform::audio::AudioRoute::headset())),
      sim_(std::make_unique<AudioReaderSim>(loopback_.deviceEnd())) {
    // The loopback serves every 16-bit mono format; a refusal here is a broken build.
    (void)sim_->start();
}

ReaderJack::~ReaderJack() {
    sim_->stop();
}

void ReaderJack::unplug() {
    route_->unplug();
    loopback_.setConnected(false);
    sim_->powerDown();
}

void ReaderJack::plug() {
    loopback_.setConnected(true);
    route_->plugHeadset();
}

} // namespace ascsim
