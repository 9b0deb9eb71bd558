#pragma once

#include "platform/dispatch/GlobalQueue.h"
#include "tools/audio-reader-sim/tests/DriverFixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace ascsim {

// The driver with the emulated reader powered on, and the completion forms run so that the
// fixture waits for their background work as for an operation of its own.
struct PoweredReaderFixture : DriverFixture {
    void powerOn() {
        // Past the settle time after the plug-in.
        loop.advance(std::chrono::seconds(2));
        auto on = run([this] { return driver->powerOn(); });
        ASSERT_TRUE(on.ok());
    }

    // Powers the reader off and on again with new contents, as a reader swapped in the jack.
    void repowerWith(const AudioReaderContents& contents) {
        run([this] {
            driver->powerOff();
            return true;
        });
        jack.reader().setContents(contents);
        powerOn();
    }

    // Calls a completion form and answers once its completion has run on the main queue and
    // the background queue, where the form works, has nothing left.
    template <typename Call> void complete(Call call, const std::function<bool()>& answered) {
        call();
        ASSERT_TRUE(
            pumpUntil([&] { return answered() && platform::globalQueueOutstandingTasks() == 0; }));
    }
};

} // namespace ascsim
