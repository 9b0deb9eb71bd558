/*
 * Checks the Sonavex tone coding in both directions, sample by sample, with no link or audio
 * session involved. In the fixture the simulated reader's transmitter renders blocks that go
 * straight into the host's `YouReceive`, and a recorder collects the decoded symbols and the log
 * lines. The last test turns this round and feeds the host's `YouSend` to the reader's receiver.
 */
#include "payment/ReaderManager/PinPlusReader/transports/audio/Converter.h"
#include "payment/ReaderManager/PinPlusReader/transports/audio/SonavexGraph.h"
#include "payment/ReaderManager/PinPlusReader/transports/audio/YouReceive.h"
#include "payment/ReaderManager/PinPlusReader/transports/audio/YouSend.h"
#include "payment/ReaderManager/PinPlusReader/transports/audio/tests/SignalRecorder.h"
#include "tools/dez-reader-audio/SonavexReaderCodec.h"

#include <gtest/gtest.h>

namespace payment::test {
namespace {

using dezsim::SonavexReaderReceiver;
using dezsim::SonavexReaderTransmitter;

// The host's receiver listening to the reader's transmitter.
class SonavexToneTest : public ::testing::Test {
protected:
    // The receiver is told the rate and block size before it hears anything. 441 frames at 44100 a
    // second are 10 ms, the block that `listen` plays.
    void SetUp() override { ASSERT_TRUE(receive.dsp(44100, 441, recorder)); }

    // Plays what the reader queued, then some silence.
    void listen(size_t cutAfter = SIZE_MAX) {
        // Samples from index `cutAfter` on are replaced by silence, counted across blocks. The
        // transmitter is still rendered to its end, since the loop waits for it to finish.
        std::vector<float> samples(441);
        size_t played = 0;
        while (reader.isTransmitting()) {
            reader.render(samples.data(), samples.size());
            for (auto& sample : samples) {
                sample = played++ < cutAfter ? sample : 0.0f;
            }
            receive.perform(samples.data(), samples.size(), 1, recorder);
        }
        std::fill(samples.begin(), samples.end(), 0.0f);
        // Ten silent blocks are 4410 samples, about 33 symbols, which gives the receiver time to
        // close or drop the last message.
        for (int block = 0; block < 10; ++block) {
            receive.perform(samples.data(), samples.size(), 1, recorder);
        }
    }

    YouReceive receive{SonavexGraph::kSymbolMilliseconds, SonavexGraph::kSymbolMilliseconds};
    SonavexReaderTransmitter reader{132};
    SignalRecorder recorder;
};

TEST_F(SonavexToneTest, PeriodsFallIntoTheirToneClasses) {
    // The table holds both edges of each class: 16 to 27 samples is class 0, and shorter periods
    // give higher classes down to 5. Periods of 4 and 28 lie just outside and give -1.
    const std::pair<int, int> table[] = {{16, 0}, {22, 0}, {27, 0}, {13, 1},  {14, 1}, {15, 1},
                                         {10, 2}, {11, 2}, {12, 2}, {8, 3},   {9, 3},  {5, 4},
                                         {6, 4},  {7, 4},  {4, -1}, {28, -1}, {0, -1}};
    for (const auto& [period, row] : table) {
        EXPECT_EQ(YouReceive::rowOf(period), row) << period;
    }
}

TEST_F(SonavexToneTest, EqualVotesGoToTheShorterPeriod) {
    // 14 is class 1 and 8 is class 3, so with one vote each the shorter period wins with 3. In the
    // last case 30 and 4 belong to no class, and the single 22 still carries the vote for class 0.
    const int tie[] = {14, 8};
    EXPECT_EQ(YouReceive::vote(tie, 2), 3);
    const int majority[] = {14, 14, 8};
    EXPECT_EQ(YouReceive::vote(majority, 3), 1);
    const int withOutsider[] = {22, 30, 4};
    EXPECT_EQ(YouReceive::vote(withOutsider, 3), 0);
}

TEST_F(SonavexToneTest, TheSymbolIsThreeMilliseconds) {
    // 3 ms at 44100 samples a second is 132.3, and the fraction is dropped. The fixture's
    // transmitter uses the same 132.
    EXPECT_EQ(receive.symbolLength(), 132);
}

TEST_F(SonavexToneTest, TheReadersDigitsArriveAsOneSymbolPerMessage) {
    reader.queue({0x11, 0x03});
    listen();
    // A byte becomes four base 4 digits, lowest first: 0x11 is 0101 in base 4 and arrives as 1010,
    // and 0x03 arrives as 3000.
    EXPECT_EQ(recorder.symbols, std::vector<std::string>{"10103000"});
    EXPECT_TRUE(recorder.lines.empty());
}

TEST_F(SonavexToneTest, EveryByteCrossesTheLine) {
    platform::Bytes all;
    for (int byte = 0; byte < 256; ++byte) {
        all.push_back(static_cast<uint8_t>(byte));
    }
    reader.queue(all);
    // A short message after the long one shows that the receiver finds the start of the next
    // message again.
    reader.queue({0x02});
    listen();
    ASSERT_EQ(recorder.symbols.size(), 2u);
    EXPECT_EQ(*Converter::Inv4HexToBytes(recorder.symbols[0]), all);
    EXPECT_EQ(*Converter::Inv4HexToBytes(recorder.symbols[1]), platform::Bytes{0x02});
}

TEST_F(SonavexToneTest, TwoMarkersWithNothingBetweenAreAnEmptyMessage) {
    reader.queue({});
    listen();
    EXPECT_TRUE(recorder.symbols.empty());
    EXPECT_EQ(recorder.lines, std::vector<std::string>{"empty message"});
}

TEST_F(SonavexToneTest, AMessageCutShortIsDropped) {
    reader.queue({0x11, 0x03, 0x44});
    // 2000 samples are about 15 symbols, and the silence after them comes before the message is
    // complete.
    listen(2000);
    EXPECT_TRUE(recorder.symbols.empty());
    EXPECT_EQ(recorder.lines, std::vector<std::string>{"drop message"});
}

TEST_F(SonavexToneTest, TheBangSendsTheTestSymbol) {
    receive.bang(recorder);
    EXPECT_EQ(recorder.symbols, std::vector<std::string>{"22ffee55aa"});
}

TEST_F(SonavexToneTest, ABlockTooLargeLeavesTheReceiverDeaf) {
    SignalRecorder refused;
    // 8220 is one more than the largest block accepted. The fixture's receiver is already set up,
    // so the refusal needs one of its own.
    YouReceive deaf{SonavexGraph::kSymbolMilliseconds};
    EXPECT_FALSE(deaf.dsp(44100, 8220, refused));
    EXPECT_EQ(refused.lines,
              std::vector<std::string>{"youreceive~: signal vector size too large (max 8219)"});
    reader.queue({0x11});
    std::vector<float> samples(8220);
    reader.render(samples.data(), samples.size());
    deaf.perform(samples.data(), samples.size(), 1, refused);
    EXPECT_TRUE(refused.symbols.empty());
}

// The reader's receiver hears the host's transmitter.
TEST(SonavexHostToneTest, TheReaderHearsTheHostsDigits) {
    YouSend send{SonavexGraph::kToneMilliseconds, SonavexGraph::kGapMilliseconds};
    send.dsp(44100);
    std::vector<platform::Bytes> heard;
    // The tone and gap lengths are taken from the sender after `dsp` has given it the rate, so
    // both ends count in the same samples.
    SonavexReaderReceiver reader(send.toneLength(), send.gapLength(),
                                 [&](const platform::Bytes& bytes) { heard.push_back(bytes); });
    SignalRecorder recorder;
    // Both messages are queued before any audio is rendered, so they must also come out as two and
    // not run together.
    ASSERT_TRUE(send.setMessage(Converter::bytesToInv3Hex({0x02, 0x00, 0x03})));
    ASSERT_TRUE(send.setMessage(Converter::bytesToInv3Hex({0xFF, 0x41})));
    std::vector<float> samples(441);
    // 40 blocks of 441 samples are 0.4 seconds, enough for both messages.
    for (int block = 0; block < 40; ++block) {
        send.perform(samples.data(), samples.size(), 1, recorder);
        reader.process(samples.data(), samples.size(), 1);
    }
    EXPECT_EQ(heard, (std::vector<platform::Bytes>{{0x02, 0x00, 0x03}, {0xFF, 0x41}}));
    EXPECT_FALSE(reader.takeWakeTone());
}

} // namespace
} // namespace payment::test
