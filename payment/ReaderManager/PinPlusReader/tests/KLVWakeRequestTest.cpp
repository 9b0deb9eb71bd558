/*
 * Checks what wakeReader tells its callers when the transport reports late, cannot wake a reader,
 * or is not selected at all. A test selects a transport on the link, calls wake() for a shared
 * record, then runs the loop until the callbacks have filled that record. The link looks
 * transports up in the registry, so SetUp registers both before a test selects one. Time is
 * virtual, so a test advances the loop to let a delay pass.
 */
#include "payment/ReaderManager/PinPlusReader/KLVBluetoothClassicManager.h"
#include "payment/ReaderManager/PinPlusReader/KLVCommandManager.h"
#include "payment/ReaderManager/PinPlusReader/KLVReaderError.h"
#include "payment/ReaderManager/PinPlusReader/KLVTestManager.h"
#include "payment/ReaderManager/PinPlusReader/KLVTransportType.h"
#include "platform/dispatch/HeadlessLoop.h"
#include "platform/dispatch/MainQueue.h"

#include <gtest/gtest.h>

using namespace payment;

namespace {

// Success starts as true, so a false seen later must have come from the callback.
struct WakeAnswer {
    int calls = 0;
    bool success = true;
    std::optional<platform::Error> error;
};

class KLVWakeRequestTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The registry holds weak pointers, so it keeps no transport alive; lock() gives null once
        // the transport is gone.
        registry->registerTransport(KLVTransportTypeBluetoothClassic,
                                    [weak = std::weak_ptr(accessory)] { return weak.lock(); });
        registry->registerTransport(KLVTransportTypeTest,
                                    [weak = std::weak_ptr(scripted)] { return weak.lock(); });
    }

    std::shared_ptr<WakeAnswer> wake() {
        auto answer = std::make_shared<WakeAnswer>();
        // The callback shares ownership of the record, so it can still write to it after wake()
        // has returned.
        link->wakeReader("reader-1", [answer](bool success, const auto& error) {
            EXPECT_TRUE(platform::mainQueue().isCurrent());
            ++answer->calls;
            answer->success = success;
            answer->error = error;
        });
        return answer;
    }

    // Declared first, the loop is built before the objects below and destroyed after them.
    platform::HeadlessLoop loop;
    std::shared_ptr<KLVTransportRegistry> registry = std::make_shared<KLVTransportRegistry>();
    std::shared_ptr<KLVPinPlusReaderQualityIndicatorManager> statistics =
        std::make_shared<KLVPinPlusReaderQualityIndicatorManager>();
    std::shared_ptr<KLVBluetoothClassicManager> accessory =
        std::make_shared<KLVBluetoothClassicManager>();
    std::shared_ptr<KLVTestManager> scripted = KLVTestManager::create();
    std::shared_ptr<KLVCommandManager> link = KLVCommandManager::create(registry, statistics);
};

} // namespace

TEST_F(KLVWakeRequestTest, TwoRequestsAreAnsweredByTheTransportsFirstReport) {
    link->setTransportType(KLVTransportTypeBluetoothClassic);
    auto first = wake();
    auto second = wake();
    // The wake reaches the transport on another queue. Advancing before a timer exists would move
    // the clock first, and the half second below would then count from too late a start.
    ASSERT_TRUE(loop.runUntil([] { return platform::mainQueue().nextDeadline().has_value(); }));
    loop.advance(platform::seconds(0.49));
    EXPECT_EQ(first->calls + second->calls, 0);
    loop.advance(platform::seconds(0.01));
    ASSERT_TRUE(loop.runUntil([&] { return first->calls == 1 && second->calls == 1; }));
    EXPECT_FALSE(first->success);
    EXPECT_FALSE(first->error);

    // The transport's answer to the second request finds nobody waiting.
    loop.advance(platform::seconds(1));
    loop.runPending();
    EXPECT_EQ(first->calls, 1);
    EXPECT_EQ(second->calls, 1);
}

TEST_F(KLVWakeRequestTest, TransportsThatCannotWakeRefuseAtOnce) {
    link->setTransportType(KLVTransportTypeTest);
    auto scriptedAnswer = wake();
    // The selection changes before the loop runs, yet the first request must still get the test
    // transport's plain refusal, while the second gets error 19.
    link->setTransportType(KLVTransportTypeNone);
    auto noneAnswer = wake();
    ASSERT_TRUE(loop.runUntil([&] { return scriptedAnswer->calls && noneAnswer->calls; }));
    EXPECT_FALSE(scriptedAnswer->success);
    EXPECT_FALSE(scriptedAnswer->error);
    EXPECT_FALSE(noneAnswer->success);
    EXPECT_TRUE(noneAnswer->error->is(kKLVReaderDomainIdentifier, 19));
}
