/*
 * Plays messages through the transmitter one sample at a time and compares the output, sample for
 * sample, with a chain of the transmitter's own burst tables. The fixture's play() collects what
 * is really sent and bursts() builds what is expected; both cut trailing silence so that the two
 * vectors can be equal. A separate test pins down the tables themselves by length, cycle count and
 * start value, since the comparisons alone would accept a wrong table.
 */
#include "payment/ReaderManager/PinPlusReader/transports/audio/YouSend.h"
#include "payment/ReaderManager/PinPlusReader/transports/audio/SonavexGraph.h"
#include "payment/ReaderManager/PinPlusReader/transports/audio/tests/SignalRecorder.h"

#include <gtest/gtest.h>

namespace payment::test {
namespace {

class YouSendTest : public ::testing::Test {
protected:
    void SetUp() override { send.dsp(44100); }

    // Everything the transmitter plays until it falls silent for a whole burst.
    std::vector<float> play(size_t maxFrames = 200000) {
        std::vector<float> out;
        size_t silent = 0;
        const size_t burst = static_cast<size_t>(send.toneLength() + send.gapLength());
        // A gap is 44 zeros and an unknown character adds one more, so in these messages a run
        // longer than a whole burst of 176 means the end. The frame limit stops a transmitter that
        // never falls silent.
        while (out.size() < maxFrames && silent <= burst) {
            float sample = 0;
            send.perform(&sample, 1, 1, recorder);
            out.push_back(sample);
            silent = sample == 0.0f ? silent + 1 : 0;
        }
        out.resize(out.size() - silent);
        return out;
    }

    std::vector<float> bursts(std::initializer_list<int> digits) {
        std::vector<float> expected;
        for (int digit : digits) {
            // Tested before the table is chosen, because this value is negative too and would
            // otherwise pick the marker.
            if (digit == kSilentSample) {
                expected.push_back(0.0f);
                continue;
            }
            const auto& table = digit < 0 ? send.markerTable() : send.digitTable(digit);
            expected.insert(expected.end(), table.begin(), table.end());
        }
        // The last burst's gap is silence like what follows it.
        expected.resize(expected.size() - static_cast<size_t>(send.gapLength()));
        // A tone may itself end on zero samples, which play() cuts as well.
        while (!expected.empty() && expected.back() == 0.0f) {
            expected.pop_back();
        }
        return expected;
    }

    static int signChanges(const std::vector<float>& table, int length) {
        int changes = 0;
        float last = 0;
        for (int i = 0; i < length; ++i) {
            float x = table[static_cast<size_t>(i)];
            // Zeros are skipped, so a wave that passes exactly through zero is still counted: 1,
            // 0, -1 gives one change.
            if (x != 0 && last != 0 && (x > 0) != (last > 0)) {
                ++changes;
            }
            if (x != 0) {
                last = x;
            }
        }
        return changes;
    }

    static constexpr int kMarker = -1;
    static constexpr int kSilentSample = -2;
    YouSend send{SonavexGraph::kToneMilliseconds, SonavexGraph::kGapMilliseconds};
    SignalRecorder recorder;
};

TEST_F(YouSendTest, BurstsAreThreeMillisecondsOfToneAndOneOfSilence) {
    // At 44100 Hz, 3 ms is 132.3 samples and 1 ms is 44.1; the whole samples of both add up to the
    // table size of 176.
    EXPECT_EQ(send.toneLength(), 132);
    EXPECT_EQ(send.gapLength(), 44);
    // Digit d has d + 2 cycles, 7 has 10; the marker is about 19 kHz.
    const int cycles[] = {2, 3, 4, 5, 6, 7, 8, 10};
    for (int digit = 0; digit < 8; ++digit) {
        const auto& table = send.digitTable(digit);
        ASSERT_EQ(table.size(), 176u);
        EXPECT_EQ(table[0], 0.0f);
        // The changes lie between half-waves: digit 0 has 2 cycles, so 4 half-waves and 3 changes.
        EXPECT_EQ(signChanges(table, 132), 2 * cycles[digit] - 1) << digit;
        EXPECT_EQ(table[132], 0.0f);
        EXPECT_EQ(table[175], 0.0f);
    }
    EXPECT_EQ(send.markerTable()[0], 1.0f);
    EXPECT_NEAR(signChanges(send.markerTable(), 132) / 2.0, 132 * 19000.0 / 44100, 1.0);
}

TEST_F(YouSendTest, AMessageIsFramedByMarkers) {
    ASSERT_TRUE(send.setMessage("70"));
    EXPECT_EQ(play(), bursts({kMarker, 7, 0, kMarker}));
    EXPECT_EQ(recorder.lines, std::vector<std::string>{"message done"});
}

TEST_F(YouSendTest, AnEmptyMessageIsOneMarker) {
    ASSERT_TRUE(send.setMessage(""));
    EXPECT_EQ(play(), bursts({kMarker}));
}

TEST_F(YouSendTest, MessagesBackToBackShareTheirMarker) {
    ASSERT_TRUE(send.setMessage("1"));
    ASSERT_TRUE(send.setMessage("23"));
    EXPECT_EQ(play(), bursts({kMarker, 1, kMarker, 2, 3, kMarker}));
    EXPECT_EQ(recorder.lines, (std::vector<std::string>{"message done", "message done"}));
    EXPECT_FALSE(send.isSending());
}

TEST_F(YouSendTest, EachUnknownCharacterIsWarnedAndLeavesOneSilentSample) {
    ASSERT_TRUE(send.setMessage("78a1"));
    EXPECT_EQ(play(), bursts({kMarker, 7, kSilentSample, kSilentSample, 1, kMarker}));
    EXPECT_EQ(recorder.lines,
              (std::vector<std::string>{"WARNING: unknown symbol (8), skiping",
                                        "WARNING: unknown symbol (a), skiping", "message done"}));
}

TEST_F(YouSendTest, MessagesItCannotTakeAreRefused) {
    YouSend cold{3, 1};
    auto early = cold.setMessage("1");
    ASSERT_FALSE(early);
    EXPECT_EQ(early.error().description, "need dsp on for that !");
    EXPECT_FALSE(send.setMessage(std::string(YouSend::kMaxDigits + 1, '1')));
    // Nothing is played in between, so the slots fill up and the next message is refused, however
    // short it is.
    for (size_t slot = 0; slot < YouSend::kSlots; ++slot) {
        ASSERT_TRUE(send.setMessage(std::string(YouSend::kMaxDigits, '1')));
    }
    EXPECT_FALSE(send.setMessage("1"));
}

} // namespace
} // namespace payment::test
