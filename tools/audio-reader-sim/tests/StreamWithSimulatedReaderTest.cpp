/*
 * Runs the audio stream against the emulated reader through the simulated jack, without the driver
 * above it. A delegate gathers the bytes and events the stream reports on the audio thread, while
 * the test pumps the loop until the expected state is reached. One test wakes the reader, sends a
 * frame and compares the answer; the other unplugs and replugs the jack.
 */
#include "payment/AudioReaderSDK/ASCFrame.h"
#include "payment/AudioReaderSDK/AudioStream.h"
#include "tools/audio-reader-sim/tests/HostJackFixture.h"

#include <atomic>
#include <thread>

namespace ascsim {
namespace {

using payment::AudioStream;
using payment::StreamEvent;
using payment::StreamStatus;
using platform::Bytes;

// Collects what the stream hands over, on the audio thread, as the driver does.
class Collector : public payment::AudioStreamDelegate {
public:
    // Reads until the stream has nothing left, so one event may bring more than the 64 bytes of a
    // chunk. The lock is held throughout, and the test thread never sees half of a delivery.
    void stream(AudioStream& stream, StreamEvent event) override {
        std::lock_guard lock(mutex_);
        events_.push_back(event);
        if (event == StreamEvent::HasBytesAvailable) {
            uint8_t chunk[64];
            while (size_t n = stream.read(chunk)) {
                bytes_.insert(bytes_.end(), chunk, chunk + n);
            }
        }
    }
    Bytes bytes() const {
        std::lock_guard lock(mutex_);
        return bytes_;
    }
    // Searches the whole history, so an event still counts after later ones have followed.
    bool saw(StreamEvent event) const {
        std::lock_guard lock(mutex_);
        return std::find(events_.begin(), events_.end(), event) != events_.end();
    }

private:
    mutable std::mutex mutex_;
    Bytes bytes_;
    std::vector<StreamEvent> events_;
};

std::vector<int16_t> wakeTone() {
    std::vector<int16_t> tone(1408);
    // Two samples up and two down, a period of four: 1408 samples make 352 periods.
    for (size_t i = 0; i < tone.size(); ++i) {
        tone[i] = (i / 2) % 2 == 0 ? 32000 : -32000;
    }
    return tone;
}

struct StreamWithSimulatedReader : HostJackFixture {
    StreamWithSimulatedReader() {
        // The delegate is set before the stream opens, so that it misses no event.
        stream.setDelegate(collector);
        stream.open();
    }
    // Closes before any member goes: the collector is declared after the stream and is destroyed
    // first.
    ~StreamWithSimulatedReader() override { stream.close(); }

    AudioStream stream{session, loop.virtualClock()};
    std::shared_ptr<Collector> collector = std::make_shared<Collector>();
};

TEST_F(StreamWithSimulatedReader, WakeToneGetsASynAndAFrameItsAnswer) {
    ASSERT_EQ(stream.streamStatus(), StreamStatus::Open);
    ASSERT_TRUE(stream.sendRawData(wakeTone()).ok());
    ASSERT_TRUE(pump([&] { return collector->bytes().size() >= 2; }));
    EXPECT_EQ(collector->bytes(), AudioReader::syn());
    EXPECT_EQ(jack.sim().wakeTonesHeard(), 1u);

    const Bytes frame = payment::buildCommandFrame(0x81, 0x09, nullptr, 0).value();
    std::atomic<long> written{0};
    std::atomic<bool> writing{true};
    // The write blocks until its frame has been played, so it needs a thread of its own while this
    // one pumps. The count is stored before the flag is cleared; whoever sees the flag down can
    // read the count.
    std::thread writer([&] {
        written = stream.write(frame);
        writing = false;
    });
    Bytes expected = AudioReader::syn();
    const Bytes answer = payment::buildResponseFrame(0, platform::bytesOf(" 12345 "));
    expected.insert(expected.end(), answer.begin(), answer.end());
    // The writer blocks until the jack has played its frame, however late it starts.
    const bool answered =
        pump([&] { return !writing && collector->bytes().size() >= expected.size(); }, 1000000);
    // After a timeout the writer may still be blocked, and join would wait for it without end.
    if (writing) {
        stream.close();
    }
    // Joined before the assertion, because a failed ASSERT returns and destroying a joinable
    // thread ends the program.
    writer.join();
    ASSERT_TRUE(answered);
    EXPECT_EQ(written, static_cast<long>(frame.size()));
    EXPECT_EQ(collector->bytes(), expected);
    ASSERT_EQ(jack.reader().commands().size(), 1u);
    EXPECT_EQ(jack.reader().commands()[0].frame, frame);
}

TEST_F(StreamWithSimulatedReader, UnpluggingClosesTheStreamAndRefusesWrites) {
    ASSERT_EQ(stream.streamStatus(), StreamStatus::Open);
    jack.unplug();
    ASSERT_TRUE(pump([&] { return stream.streamStatus() == StreamStatus::Closed; }));
    EXPECT_TRUE(collector->saw(StreamEvent::EndEncountered));
    // A closed stream answers a write with -1, not with a count of zero.
    EXPECT_EQ(stream.write(Bytes{0x00, 0x00}), -1);
    jack.plug();
    ASSERT_TRUE(pump([&] { return stream.streamStatus() == StreamStatus::Open; }));
    EXPECT_FALSE(jack.reader().isAwake()) << "the reader sleeps until woken again";
}

} // namespace
} // namespace ascsim
