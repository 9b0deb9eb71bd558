/*
 * Checks the reader facade: how a configuration selects the link's transport, how commands and
 * statistics pass through it, and how it judges audio routes and Bluetooth states. The fixture
 * tests run on the simulated reader, already attached by a socket configuration. The plain tests
 * build a facade of their own or call its static functions, so they need no reader. Where a
 * command must still be pending, the simulator holds its answer while the test changes the
 * configuration.
 */
#include "payment/ReaderManager/PinPlusReader/KLVReaderError.h"
#include "payment/ReaderManager/PinPlusReader/tests/reader/SimulatedReaderFixture.h"

#include "platform/audio/SampleLoopback.h"
#include "platform/audio/TestRouteSource.h"
#include "platform/foundation/UserDefaults.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace payment;
using namespace payment::test;

namespace {

class KLVPinPlusReaderTest : public SimulatedReaderFixture {
protected:
    // Goes through the facade, whereas the fixture's send() calls the link directly.
    std::shared_ptr<Answer> sendThroughFacade() {
        auto answer = std::make_shared<Answer>();
        facade->sendCommandWithPayload(batteryRequest(), 5, recordInto(answer));
        return answer;
    }
};

} // namespace

TEST_F(KLVPinPlusReaderTest, CommandsReachTheReaderOfTheConfiguredTransport) {
    EXPECT_EQ(link->transportType(), KLVTransportTypeSocket);
    auto answer = sendThroughFacade();
    ASSERT_TRUE(waitFor(answer));
    EXPECT_FALSE(answer->error);
    ASSERT_TRUE(answer->response);
}

TEST_F(KLVPinPlusReaderTest, AConfigurationChangeFailsThePendingCommandWith21) {
    // With answers held, the command reaches the reader but cannot complete, so the configuration
    // change is what ends it.
    changeKnobs([](dezsim::DezReaderKnobs& knobs) { knobs.holdAnswers = true; });
    auto answer = sendThroughFacade();
    commandsReceived(1);
    // Runs everything that is queued, to show that the command is really still waiting before the
    // configuration changes.
    settle();
    ASSERT_FALSE(answer->done);

    facade->setReaderConfiguration(configurationOfType(KLVTransportTypeTest));
    ASSERT_TRUE(waitFor(answer));
    // One call in total: the reset must answer the pending command exactly once.
    EXPECT_EQ(answer->calls, 1);
    EXPECT_FALSE(answer->response);
    ASSERT_TRUE(answer->error);
    EXPECT_TRUE(answer->error->is(kKLVReaderDomainIdentifier, KLVReaderErrorLinkReset));
    EXPECT_EQ(link->transportType(), KLVTransportTypeTest);
    EXPECT_EQ(link->state(), KLVCommandManager::Idle);
}

TEST_F(KLVPinPlusReaderTest, TypesThatSelectNoTransportSelectNone) {
    const struct {
        // 7, -1 and INT64_MAX name no transport and fall back to 0, as does having no
        // configuration, while 6 and 4 are kept as they are.
        std::optional<int64_t> configured;
        int64_t selected;
    } cases[] = {{7, 0}, {-1, 0}, {INT64_MAX, 0}, {0, 0}, {std::nullopt, 0}, {6, 6}, {4, 4}};
    for (const auto& c : cases) {
        facade->setReaderConfiguration(
            c.configured ? std::optional(configurationOfType(*c.configured)) : std::nullopt);
        // The -99 only labels the case without a configuration in a failure message.
        EXPECT_EQ(link->transportType(), c.selected) << c.configured.value_or(-99);
        // A configuration with an unknown type is still stored and returned; only the transport
        // selection falls back to 0.
        EXPECT_EQ(facade->readerConfiguration().has_value(), c.configured.has_value());
    }
}

TEST_F(KLVPinPlusReaderTest, TheStatisticsCarryTheConfigurationInUseAndAreClearedWhenTaken) {
    auto answer = sendThroughFacade();
    ASSERT_TRUE(waitFor(answer));

    Json first = facade->getAndResetConnectionQualityIndicatorDict();
    // The fixture's socket configuration is expected under the name "btle".
    EXPECT_EQ(first["reader_configuration"], Json({{"transportType", "btle"}}));
    EXPECT_EQ(first["events"].size(), 1u);
    // Taking the statistics empties them, so the one event of the command above must not appear
    // again.
    Json second = facade->getAndResetConnectionQualityIndicatorDict();
    EXPECT_TRUE(second["events"].empty());
}

TEST(KLVPinPlusReaderFacade, StartsWithNoTransportAndTheBatteryWarningLevel) {
    auto registry = std::make_shared<KLVTransportRegistry>();
    auto statistics = std::make_shared<KLVPinPlusReaderQualityIndicatorManager>();
    auto link = KLVCommandManager::create(registry, statistics);
    // Selects a transport first, so that finding none afterwards shows that creating the facade
    // cleared it.
    link->setTransportType(KLVTransportTypeTest);
    auto facade = KLVPinPlusReader::create(link, statistics);
    EXPECT_EQ(link->transportType(), KLVTransportTypeNone);
    EXPECT_TRUE(facade->hasValidAudioRouteBeforeiOS6());
    EXPECT_EQ(KLVPinPlusReader::batteryLevelWarning(), 75.0);
}

TEST(KLVPinPlusReaderAudioRoute, OnlyAHeadsetInTheJackIsARouteForTheReader) {
    using platform::audio::AudioRoute;
    platform::HeadlessLoop loop;
    platform::UserDefaults defaults{std::filesystem::temp_directory_path() /
                                    "pinplus-facade-route-defaults.json"};
    platform::audio::SampleLoopback loopback;
    auto routes = std::make_shared<platform::audio::TestRouteSource>();
    // The facade gets a plain pointer to the session, so the session is declared before it and
    // outlives it.
    platform::audio::AudioSession session{loopback.hostEnd(), routes, defaults};
    auto statistics = std::make_shared<KLVPinPlusReaderQualityIndicatorManager>();
    auto facade = KLVPinPlusReader::create(
        KLVCommandManager::create(std::make_shared<KLVTransportRegistry>(), statistics), statistics,
        &session);

    const struct {
        AudioRoute route;
        bool valid;
    } cases[] = {{AudioRoute::headset(), true},
                 {AudioRoute::speaker(), false},
                 {AudioRoute::headphones(), false}};
    for (const auto& c : cases) {
        // The route source is shared with the session, so a change here is what the facade's next
        // query sees.
        routes->setRoute(c.route);
        EXPECT_EQ(facade->hasValidAudioRoute(), c.valid) << c.route.name();
        // Holds after each query, whether or not the route was accepted.
        EXPECT_EQ(session.category(), platform::audio::SessionCategory::PlayAndRecord);
    }
}

TEST(KLVPinPlusReaderBluetooth, SupportAndPowerFollowTheCentralState) {
    using platform::bluetooth::PowerState;
    // Only Unsupported and Unauthorized count as no support. Unknown, Resetting and PoweredOff
    // still count as supported, though not as powered on.
    const struct {
        PowerState state;
        bool supported;
        bool poweredOn;
    } cases[] = {{PowerState::Unknown, true, false},      {PowerState::Resetting, true, false},
                 {PowerState::Unsupported, false, false}, {PowerState::Unauthorized, false, false},
                 {PowerState::PoweredOff, true, false},   {PowerState::PoweredOn, true, true}};
    for (const auto& c : cases) {
        EXPECT_EQ(KLVPinPlusReader::isBluetoothSupportedInState(c.state), c.supported);
        EXPECT_EQ(KLVPinPlusReader::isBluetoothPoweredOnInState(c.state), c.poweredOn);
    }
}
