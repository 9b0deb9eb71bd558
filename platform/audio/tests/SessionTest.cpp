/*
 * Checks how routes are judged, how PulseAudio ports are mapped to them, and how AudioSession
 * passes on route changes, volume and the record permission. The session tests share a fixture
 * with a loopback for sound and a route source switched by hand. Observers and permission answers
 * arrive through the main queue, so the tests act first, then call loop.runPending and only then
 * expect results. Settings live in one UserDefaults object that the session and the tests both
 * use.
 */
#include "platform/audio/AudioError.h"
#include "platform/audio/AudioSession.h"
#include "platform/audio/PulsePorts.h"
#include "platform/audio/PulseRouteSource.h"
#include "platform/audio/SampleLoopback.h"
#include "platform/audio/SettingRouteSource.h"
#include "platform/audio/TestRouteSource.h"
#include "platform/dispatch/HeadlessLoop.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/tests/ScopedEnvironment.h"
#include "platform/foundation/tests/TempDir.h"

#include <pulse/def.h>

#include <gtest/gtest.h>

#include <any>

using namespace platform;
using namespace platform::audio;

namespace {

// The member order matters: the session is built from the loopback, the routes and the defaults,
// and the defaults from the folder. Destruction runs the other way, so the session goes before
// what it was given.
struct SessionFixture : ::testing::Test {
    test::TempDir dir;
    UserDefaults defaults{dir / "defaults.json"};
    HeadlessLoop loop;
    SampleLoopback loopback;
    std::shared_ptr<TestRouteSource> routes = std::make_shared<TestRouteSource>();
    AudioSession session{loopback.hostEnd(), routes, defaults};
};

} // namespace

TEST(AudioRoute, ReaderNeedsHeadphonesAndAHeadsetMicrophoneWhereInputsAreListed) {
    // No input list (nullopt) means that the inputs are not known, and headphones are then enough.
    // An empty list means that there are known to be none, and the same headphones are refused.
    AudioRoute headphonesNoInputList{{{PortType::Headphones, "Headphones"}}, std::nullopt};
    AudioRoute headphonesEmptyInputs{{{PortType::Headphones, "Headphones"}},
                                     std::vector<RoutePort>{}};
    // The reverse case: a headset microphone does not help when the sound goes to the speaker.
    AudioRoute speakerHeadsetMic{{{PortType::BuiltInSpeaker, "Speaker"}},
                                 std::vector<RoutePort>{{PortType::HeadsetMicrophone, "Mic"}}};
    struct Case {
        AudioRoute route;
        bool valid;
        const char* name;
    } cases[] = {
        {AudioRoute::headset(), true, "HeadsetInOut"},
        {AudioRoute::headphones(), false, "Headphones"},
        {AudioRoute::speaker(), false, "Speaker"},
        {headphonesNoInputList, true, "Headphones"},
        {headphonesEmptyInputs, false, "Headphones"},
        {speakerHeadsetMic, false, "Speaker"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.route.isValidForReader(), c.valid);
        EXPECT_EQ(c.route.name(), c.name);
    }
}

TEST(PulsePorts, ServerPortsMapToRoutePorts) {
    using A = ServerPort::Availability;
    // The rows cover three rules. A port that is unavailable becomes Other whatever its type,
    // while Unknown availability still counts. Where the type says nothing, the name decides:
    // "analog-output-headphones" of unknown type is still Headphones. A headset microphone
    // reported as a plain MIC is also recognised by its name.
    struct Case {
        ServerPort port;
        bool output;
        PortType expected;
    } cases[] = {
        {{"analog-output-headphones", PA_DEVICE_PORT_TYPE_HEADPHONES, A::Yes},
         true,
         PortType::Headphones},
        {{"analog-output-headphones", PA_DEVICE_PORT_TYPE_HEADPHONES, A::No},
         true,
         PortType::Other},
        {{"analog-output-headphones", PA_DEVICE_PORT_TYPE_UNKNOWN, A::Unknown},
         true,
         PortType::Headphones},
        {{"analog-output-speaker", PA_DEVICE_PORT_TYPE_SPEAKER, A::Unknown},
         true,
         PortType::BuiltInSpeaker},
        {{"analog-output-lineout", PA_DEVICE_PORT_TYPE_UNKNOWN, A::Yes}, true, PortType::LineOut},
        {{"hdmi-output-0", PA_DEVICE_PORT_TYPE_HDMI, A::Yes}, true, PortType::Other},
        {{"analog-input-headset-mic", PA_DEVICE_PORT_TYPE_HEADSET, A::Yes},
         false,
         PortType::HeadsetMicrophone},
        {{"analog-input-headset-mic", PA_DEVICE_PORT_TYPE_MIC, A::Yes},
         false,
         PortType::HeadsetMicrophone},
        {{"analog-input-headset-mic", PA_DEVICE_PORT_TYPE_HEADSET, A::No}, false, PortType::Other},
        {{"analog-input-internal-mic", PA_DEVICE_PORT_TYPE_MIC, A::Unknown},
         false,
         PortType::BuiltInMicrophone},
        {{"analog-input-linein", PA_DEVICE_PORT_TYPE_LINE, A::Yes}, false, PortType::LineIn},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.port.name);
        auto port = c.output ? outputPortFor(c.port) : inputPortFor(c.port);
        EXPECT_EQ(port.type, c.expected);
        // The server's name is kept even when the type falls back to Other.
        EXPECT_EQ(port.name, c.port.name);
    }
}

TEST(PulseRouteSource, NoServerIsACleanError) {
    // The lambda limits the changed environment to the connection attempt; the variable is
    // restored before the checks run.
    auto source = [] {
        platform::test::ScopedEnvironment nowhere{
            {"PULSE_SERVER", "unix:/nonexistent/till-test-pulse-socket"}};
        return PulseRouteSource::connect();
    }();
    ASSERT_FALSE(source.ok());
    EXPECT_TRUE(source.error().is(AudioError::domain, AudioError::NoDevice));
    EXPECT_FALSE(source.error().description.empty());
}

TEST_F(SessionFixture, RouteChangesReachObserversOnTheirQueueAndTheNotificationCenter) {
    std::vector<RouteChange> seen;
    session.addRouteObserver(mainQueue(), [&](const RouteChange& c) { seen.push_back(c); });
    std::vector<RouteChangeReason> notified;
    auto id = NotificationCenter::defaultCenter().addObserver(
        AudioSession::routeChangeNotification, [&](const Notification& n) {
            // The notification carries the session's address as its sender, so a listener can tell
            // sessions apart.
            EXPECT_EQ(n.sender, &session);
            notified.push_back(std::any_cast<RouteChangeReason>(n.userInfo.at("reason")));
        });

    routes->plugHeadset();
    routes->plugHeadset(); // no change, no event
    routes->unplug();
    EXPECT_TRUE(seen.empty()); // not before the main queue runs
    loop.runPending();
    // The default center outlives this test and the callback refers to its locals. It is removed
    // before the first ASSERT that could leave the test early.
    NotificationCenter::defaultCenter().removeObserver(id);

    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].reason, RouteChangeReason::NewDeviceAvailable);
    // The speaker is where a TestRouteSource starts when no route is given.
    EXPECT_EQ(seen[0].previousRoute, AudioRoute::speaker());
    EXPECT_TRUE(seen[0].currentRoute.isValidForReader());
    EXPECT_EQ(seen[1].reason, RouteChangeReason::OldDeviceUnavailable);
    EXPECT_FALSE(seen[1].currentRoute.isValidForReader());
    EXPECT_EQ(notified, (std::vector<RouteChangeReason>{RouteChangeReason::NewDeviceAvailable,
                                                        RouteChangeReason::OldDeviceUnavailable}));
    EXPECT_EQ(session.currentRoute(), AudioRoute::speaker());
}

TEST_F(SessionFixture, ARemovedObserverOrAReplacedSourceReportsNothing) {
    int calls = 0;
    auto id = session.addRouteObserver(mainQueue(), [&](const RouteChange&) { ++calls; });
    routes->plugHeadset();
    session.removeRouteObserver(id); // the change was queued but not delivered yet
    loop.runPending();
    EXPECT_EQ(calls, 0);

    session.addRouteObserver(mainQueue(), [&](const RouteChange&) { ++calls; });
    // The old source is at the headset as well, so the swap itself changes no route. A call
    // counted below could come only from the replaced source's unplug.
    session.setRouteSource(std::make_shared<TestRouteSource>(AudioRoute::headset()));
    routes->unplug();
    loop.runPending();
    EXPECT_EQ(calls, 0);
    // The replaced source now says speaker; the session has to answer from the new one.
    EXPECT_TRUE(session.currentRoute().isValidForReader());
}

TEST_F(SessionFixture, TheSettingRouteFollowsItsStoredValue) {
    auto setting = std::make_shared<SettingRouteSource>(defaults);
    session.setRouteSource(setting);
    std::vector<RouteChangeReason> reasons;
    session.addRouteObserver(mainQueue(),
                             [&](const RouteChange& c) { reasons.push_back(c.reason); });

    // Nothing is stored yet, and a missing value counts as no headset.
    EXPECT_EQ(session.currentRoute(), AudioRoute::speaker());
    setting->setHeadsetPluggedIn(true);
    // Setting the same value again is no change, so a single reason is expected below.
    setting->setHeadsetPluggedIn(true);
    loop.runPending();

    EXPECT_EQ(session.currentRoute(), AudioRoute::headset());
    EXPECT_EQ(reasons, std::vector<RouteChangeReason>{RouteChangeReason::NewDeviceAvailable});
    // A second object on the same path shows that the value reached the file and is not merely
    // held in memory.
    UserDefaults reread(defaults.path());
    EXPECT_TRUE(reread.boolForKey(SettingRouteSource::headsetKey));
}

TEST_F(SessionFixture, OutputVolumeScalesWhatStreamsPlay) {
    std::vector<int16_t> heard;
    StreamCallbacks far;
    // Replaces the content each time, so `heard` holds just the latest block.
    far.input = [&](ConstAudioBlock b) {
        heard.assign(b.int16().begin(), b.int16().end());
    };
    auto device = loopback.deviceEnd()->openStream(StreamFormat::int16Mono(4), std::move(far));
    ASSERT_TRUE(device.ok());
    ASSERT_TRUE((*device)->start().ok());
    StreamCallbacks near;
    near.output = [](AudioBlock b) {
        std::fill(b.int16().begin(), b.int16().end(), int16_t(-20000));
    };
    auto host = session.openStream(StreamFormat::int16Mono(4), std::move(near));
    ASSERT_TRUE(host.ok());
    ASSERT_TRUE((*host)->start().ok());

    loopback.advance(4);
    EXPECT_EQ(heard, std::vector<int16_t>(4, -20000));

    // 0.6875 is 11/16, exact in binary, so -20000 * 0.6875 gives exactly -13750 and no rounding
    // rule enters the test.
    session.outputVolume().setVolume(0.6875f);
    // The block after the next: the next one was rendered ahead, before the change.
    loopback.advance(8);
    EXPECT_EQ(heard, std::vector<int16_t>(4, -13750));

    // The NaN comes last on purpose: it must leave a usable 1.0 behind. A stored NaN would fail
    // the comparison, as it equals nothing.
    for (float out : {-1.0f, 7.0f, std::nanf("")})
        session.outputVolume().setVolume(out);
    EXPECT_EQ(session.outputVolume().volume(), 1.0f);
}

TEST_F(SessionFixture, RecordingNeedsThePermissionSetting) {
    std::vector<bool> answers;
    // Asked before anything is stored: a missing setting counts as allowed.
    session.recordPermission().requestRecordPermission([&](bool g) { answers.push_back(g); });
    session.setCategory(SessionCategory::PlayAndRecord);
    session.setMode(SessionMode::Measurement);
    EXPECT_TRUE(session.setActive(true).ok());
    EXPECT_TRUE(session.isActive());

    // The first answer is still waiting in the queue here, yet it is expected to be true. An
    // answer is therefore fixed when the request is made, not when it is delivered.
    defaults.setBool(false, RecordPermissionSource::allowedKey);
    session.recordPermission().requestRecordPermission([&](bool g) { answers.push_back(g); });
    EXPECT_TRUE(answers.empty()); // answers come on the main queue
    loop.runPending();

    EXPECT_EQ(answers, (std::vector<bool>{true, false}));
    EXPECT_EQ(session.recordPermission().recordPermission(), RecordPermission::Denied);
    // Deactivated first, so that the next call is a real activation, which is where the permission
    // is checked.
    ASSERT_TRUE(session.setActive(false).ok());
    auto active = session.setActive(true);
    ASSERT_FALSE(active.ok());
    EXPECT_TRUE(active.error().is(AudioError::domain, AudioError::PermissionDenied));
    EXPECT_FALSE(session.isActive());
    // Playback does not record, so it can be activated although the permission is still denied.
    session.setCategory(SessionCategory::Playback);
    EXPECT_TRUE(session.setActive(true).ok());
}
