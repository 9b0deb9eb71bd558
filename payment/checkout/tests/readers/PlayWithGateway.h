#pragma once

#include "platform/net/HttpsClient.h"
#include "tools/audio-reader-sim/tests/DriverFixture.h"

#include <functional>

namespace payment::test {

// Plays the jack until `done`. While a call to the gateway is on its way, which takes real
// time, virtual time is held, so that no time-out of the reader or the machine runs out
// meanwhile; otherwise time moves whenever the driver waits on the clock.
inline bool playWithGatewayUntil(ascsim::DriverFixture& jack, const std::function<bool()>& done) {
    for (size_t block = 0; block < jack.maxBlocks && !done(); ++block) {
        if (platform::HttpsClient::transfersInFlight() > 0) {
            jack.withTimeHeld(
                [&] { return done() || platform::HttpsClient::transfersInFlight() == 0; });
        } else {
            jack.step();
        }
    }
    return done();
}

} // namespace payment::test
