#pragma once

#include "payment/AudioReaderSDK/contactless/RC663Link.h"
#include "payment/AudioReaderSDK/contactless/RC663State.h"
#include "payment/AudioReaderSDK/contactless/RFHooks.h"
#include "tools/audio-reader-sim/ContactlessController.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

namespace payment {

// The library wired through its hooks to the emulator's contactless controller, as the reader
// object wires it to RF transmit: every packet is answered through rc663DataAvailable before
// the write returns. The clock moves only when the library sleeps or the test moves it.
class ControllerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        rc663::resetLibraryState();
        RFHooks hooks;
        hooks.rc663Write = [this](const uint8_t* packet, int length) {
            auto answer = controller.handle(platform::Bytes(packet, packet + length));
            if (transportStatus != 0) {
                return transportStatus;
            }
            if (scriptedAnswer) {
                deliver(*scriptedAnswer);
            } else if (!answerLost) {
                deliverInPieces(answer);
            }
            return 0;
        };
        hooks.rfSleep = [this](unsigned ms) {
            clock += ms;
        };
        hooks.rfGetTickCount = [this] {
            return clock.load();
        };
        hooks.rfCardDetected = [this](int slot) {
            reported.push_back(slot);
        };
        rfSetHooks(std::move(hooks));
    }

    void TearDown() override {
        rfSetHooks({});
        rc663::resetLibraryState();
    }

    void deliver(const platform::Bytes& bytes) {
        rc663DataAvailable(bytes.data(), static_cast<int>(bytes.size()));
    }

    void deliverInPieces(const platform::Bytes& bytes) {
        size_t first = splitAnswers ? bytes.size() / 2 : bytes.size();
        rc663DataAvailable(bytes.data(), static_cast<int>(first));
        if (first < bytes.size()) {
            rc663DataAvailable(bytes.data() + first, static_cast<int>(bytes.size() - first));
        }
    }

    // Detection of `mask` started and `card` in the field: the slot it was reported in, or -1.
    int arrive(std::shared_ptr<ascsim::SimulatedRfCard> card, int mask = 0x1FF) {
        EXPECT_EQ(rc663Init(mask, 300), kRFOk);
        size_t before = reported.size();
        if (auto notification = controller.cardArrives(std::move(card))) {
            deliver(*notification);
        }
        return reported.size() > before ? reported.back() : -1;
    }

    // The packets the host sent since the last call.
    std::vector<platform::Bytes> sent() {
        auto all = controller.packets();
        std::vector<platform::Bytes> fresh(all.begin() + static_cast<long>(seen_), all.end());
        seen_ = all.size();
        return fresh;
    }

    ascsim::ContactlessController controller;
    std::atomic<uint64_t> clock{1000};
    std::vector<int> reported;
    int transportStatus = 0;
    bool answerLost = false;
    bool splitAnswers = false;
    // Played in place of the controller's answer.
    std::optional<platform::Bytes> scriptedAnswer;

private:
    size_t seen_ = 0;
};

// The card frame inside a host packet.
inline platform::Bytes frameOf(const platform::Bytes& packet) {
    return {packet.begin() + 4, packet.end()};
}

} // namespace payment
