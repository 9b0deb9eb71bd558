/*
 * Follows the driver through plug-in, power-on, keep-alive, idling and unplugging, with a manual
 * clock and a simulated stream. Power-on plays a wake tone and succeeds when the reader answers
 * with SYN, after which a keep-alive writes at a steady interval until the reader has been idle
 * long enough. Delegate events and completions arrive only when the test runs the main queue.
 * Because the driver waits on the manual clock, tests must make sure a wait has begun before they
 * move the time.
 */
#include "ReaderFixture.h"

#include <atomic>

namespace payment::test {
namespace {

using platform::Bytes;
using platform::bytesFromHex;

// Keeps the notifications in order of arrival, so tests can check both their number and their
// sequence.
class RecordingDelegate final : public AudioSmartCardReaderDelegate {
public:
    void readerDidPlugIn(AudioSmartCardReader&) override { events.push_back("plug"); }
    void readerDidUnplug(AudioSmartCardReader&) override { events.push_back("unplug"); }
    std::vector<std::string> events;
};

class LifecycleTest : public ReaderFixture {
protected:
    // Answers every tone with SYN; a test that leaves this out is facing a silent reader.
    void answerTheWakeTone() {
        stream->onTone = [] {
            return std::optional(bytesFromHex("AC 11"));
        };
    }
};

TEST_F(LifecycleTest, PowerOnPlaysTheWakeToneAndWaitsForSyn) {
    answerTheWakeTone();
    // Sleeps inside the driver now move the clock forward themselves, so power-on finishes without
    // another thread setting the time.
    clock->setSleepsAdvance(true);
    ASSERT_TRUE(reader->powerOn().ok());
    EXPECT_TRUE(reader->isPoweredOn());
    EXPECT_TRUE(reader->isKeepAliveRunning());
    ASSERT_EQ(stream->toneCount(), 1u);
    auto tone = stream->tone(0).first;
    // The wave repeats every four samples, two high and two low, so 1408 samples are 352 whole
    // periods and the last one is low.
    ASSERT_EQ(tone.size(), 1408u);
    EXPECT_EQ(std::vector<int16_t>(tone.begin(), tone.begin() + 6),
              (std::vector<int16_t>{32000, 32000, -32000, -32000, 32000, 32000}));
    EXPECT_EQ(tone.back(), -32000);

    // Powering on again while already on succeeds without a second tone.
    ASSERT_TRUE(reader->powerOn().ok());
    EXPECT_EQ(stream->toneCount(), 1u);
}

TEST_F(LifecycleTest, ASilentReaderTimesOutAfterOneSecond) {
    auto start = clock->now();
    // powerOn() blocks until the clock moves, so it runs on another thread while this one sets the
    // time. Waiting for the tone first keeps the clock still until the attempt is under way.
    auto result = inThread([&] { return reader->powerOn(); });
    ASSERT_TRUE(stream->waitForTones(1));
    clock->set(start + platform::seconds(0.99));
    // The 1 ms is real time, just long enough to see that the call is still waiting at 0.99 s on
    // the manual clock.
    EXPECT_EQ(result.wait_for(std::chrono::milliseconds(1)), std::future_status::timeout);
    clock->set(start + platform::seconds(1.0));
    auto failed = result.get();
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().code, -1);
    EXPECT_EQ(failed.error().description, "ASCStatus_STATUS_TIMEOUT");
    EXPECT_EQ(clock->now() - start, platform::seconds(1.0));
    EXPECT_FALSE(reader->isKeepAliveRunning());

    // Stream status 6 stands for an unplugged reader, which is reported as -2 rather than as a
    // timeout.
    stream->setStreamStatus(6);
    auto unplugged = reader->powerOn();
    ASSERT_FALSE(unplugged.ok());
    EXPECT_EQ(unplugged.error().code, -2);
}

TEST_F(LifecycleTest, PowerOnHonoursTheSettleTimeAfterPlugIn) {
    // Each pair holds the time of the power-on call and the expected time of the tone, both in
    // seconds after plug-in. A call at 0.2 s is held back until 0.7 s, while one at 2.0 s is past
    // the settle time and plays at once.
    const std::pair<double, double> cases[] = {{0.2, 0.7}, {2.0, 2.0}};
    for (const auto& [since, toneAt] : cases) {
        auto reader = AudioSmartCardReader::create(stream, clock, nullptr);
        stream->onTone = [] {
            return std::optional(bytesFromHex("AC 11"));
        };
        clock->setSleepsAdvance(true);
        auto plugIn = clock->now();
        reader->setDelegate(std::make_shared<RecordingDelegate>());
        clock->set(plugIn + platform::seconds(since));
        auto tones = stream->toneCount();
        ASSERT_TRUE(reader->powerOn().ok()) << since;
        EXPECT_EQ(stream->tone(tones).second, plugIn + platform::seconds(toneAt)) << since;
        stream->onTone = nullptr;
        // The plug-in report on the main queue holds the driver too.
        loop.runPending();
        reader.reset();
    }
}

TEST_F(LifecycleTest, KeepAliveRunsAtItsIntervalAndStopsWhenIdle) {
    answerTheWakeTone();
    clock->setSleepsAdvance(true);
    ASSERT_TRUE(reader->powerOn().ok());
    for (size_t n = 1; n <= 3; ++n) {
        ASSERT_TRUE(stream->waitForWrites(n));
        // The keep-alive must already be waiting before the clock jumps; a wait begun after the
        // jump would need another 0.5 s and stall the test.
        ASSERT_TRUE(clock->waitForWaiters(1, std::chrono::seconds(10)));
        clock->set(clock->now() + platform::seconds(0.5));
    }
    ASSERT_TRUE(stream->waitForWrites(4));
    auto writes = stream->writes();
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(writes[i].bytes, (Bytes{0x00, 0x00})) << i;
        if (i > 0) {
            // The test moves the clock by 0.5 s per round; the other 0.02 s comes from sleeps,
            // which advance the clock here.
            EXPECT_EQ(writes[i].at - writes[i - 1].at, platform::seconds(0.52)) << i;
        }
    }

    ASSERT_TRUE(clock->waitForWaiters(1, std::chrono::seconds(10)));
    // After 120 s without a command the keep-alive ends, yet the reader stays powered and still
    // answers a command without a new power-on.
    clock->set(clock->now() + platform::seconds(120.0));
    ASSERT_TRUE(loop.runUntil([&] { return !reader->isKeepAliveRunning(); }));
    EXPECT_TRUE(reader->isPoweredOn());
    answerAll(0, {0x01});
    EXPECT_TRUE(reader->command(1, 4, {}, 0.7, 1.5, false).ok());
}

TEST_F(LifecycleTest, PlugNotificationsArePostedOnceAndUnplugPowersOff) {
    answerTheWakeTone();
    clock->setSleepsAdvance(true);
    auto first = std::make_shared<RecordingDelegate>();
    reader->setDelegate(first);
    // Setting the same delegate twice must give one plug event, while a different delegate gets a
    // plug event of its own.
    reader->setDelegate(first);
    EXPECT_TRUE(first->events.empty());
    loop.runPending();
    EXPECT_EQ(first->events, std::vector<std::string>{"plug"});

    auto second = std::make_shared<RecordingDelegate>();
    reader->setDelegate(second);
    loop.runPending();
    EXPECT_EQ(second->events, std::vector<std::string>{"plug"});

    ASSERT_TRUE(reader->powerOn().ok());
    // Losing the stream reports the unplug, switches the power state off and leaves -2 as the last
    // status.
    stream->setStreamStatus(6);
    ASSERT_TRUE(loop.runUntil([&] { return second->events.size() == 2; }));
    EXPECT_EQ(second->events.back(), "unplug");
    EXPECT_FALSE(reader->isPoweredOn());
    EXPECT_EQ(reader->lastCommandStatus(), -2);
}

TEST_F(LifecycleTest, CompletionFormsAnswerOnTheMainQueue) {
    std::vector<int64_t> statuses;
    // No SYN answer is set up here, so moving the clock by one second ends this power-on with the
    // timeout status -1.
    reader->powerOnWithCompletionBlock([&](int64_t status) { statuses.push_back(status); });
    ASSERT_TRUE(stream->waitForTones(1));
    clock->set(clock->now() + platform::seconds(1.0));
    ASSERT_TRUE(loop.runUntil([&] { return statuses.size() == 1; }));
    EXPECT_EQ(statuses[0], -1);
    reader->powerOffWithCompletionBlock([&](int64_t status) { statuses.push_back(status); });
    ASSERT_TRUE(loop.runUntil([&] { return statuses.size() == 2; }));
    EXPECT_EQ(statuses[1], 100);
}

} // namespace
} // namespace payment::test
