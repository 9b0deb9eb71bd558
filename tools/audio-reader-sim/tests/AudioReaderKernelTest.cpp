/*
 * Checks the kernel commands by calling answerKernelCid directly on a fresh AudioReaderContents,
 * without a reader or frames. The expected bytes cover the reply's header as well as its data, and
 * the contents afterwards show what was stored or recorded.
 */
#include "tools/audio-reader-sim/AudioReaderKernel.h"
#include "tools/audio-reader-sim/AudioReaderContents.h"

#include <gtest/gtest.h>

namespace ascsim {
namespace {

using platform::Bytes;
using platform::bytesFromHex;

TEST(AudioReaderKernelTest, ResetThenChunksInOrderOnly) {
    AudioReaderContents contents;
    EXPECT_EQ(answerKernelCid(contents, 1, {}), bytesFromHex("01 00 00 05 00 00 01 10 00"));
    struct Step {
        const char* chunk;
        const char* reply;
    };
    // A chunk starts with one byte, then the total length 00 03 and its offset, high byte first.
    // The reply's last two bytes count what is stored: 1 after AA, still 1 after the refused
    // chunk, then 3.
    const Step steps[] = {
        {"02 00 03 00 00 AA", "02 00 00 05 00 00 01 00 01"},
        {"02 00 03 00 02 CC", "02 00 00 05 00 01 01 00 01"}, // skips a byte: refused
        {"01 00 03 00 01 BB CC", "02 00 00 05 00 00 02 00 03"},
        {"01 00", "02 00 00 05 00 01 01 00 03"},
    };
    for (const auto& step : steps) {
        EXPECT_EQ(answerKernelCid(contents, 2, bytesFromHex(step.chunk)), bytesFromHex(step.reply))
            << step.chunk;
    }
    EXPECT_EQ(contents.kernel.parameters, bytesFromHex("AA BB CC"));
    // The refused chunk is recorded too, at index 1, though it added nothing to the parameters.
    EXPECT_EQ(contents.kernel.chunks.size(), 3u);
    EXPECT_EQ(contents.kernel.chunks[1].offset, 2);
}

TEST(AudioReaderKernelTest, ConfigurationTransactionScriptAndUnknownCids) {
    AudioReaderContents contents;
    EXPECT_EQ(answerKernelCid(contents, 3, {}),
              bytesFromHex("03 00 00 11 C1 02 00 00 C6 01 02 DF 10 02 01 05 DF 11 02 01 F4"));
    // Script entries are used up in order: the start takes the 0x10 message, the host's answer to
    // it takes the 4, and the next answer finds the script empty and gets a 04 without data.
    contents.kernel.transaction = {{0x10, bytesFromHex("C9 01 01")}, {4, bytesFromHex("CB 01 81")}};
    EXPECT_EQ(answerKernelCid(contents, 4, bytesFromHex("9F 02 01 05")),
              bytesFromHex("10 00 00 03 C9 01 01"));
    EXPECT_EQ(answerKernelCid(contents, 0x10, bytesFromHex("DF 01 01 00")),
              bytesFromHex("04 00 00 03 CB 01 81"));
    EXPECT_EQ(answerKernelCid(contents, 0x30, {}), bytesFromHex("04 00 00 00"));
    EXPECT_EQ(contents.kernel.startData, bytesFromHex("9F 02 01 05"));
    EXPECT_EQ(contents.kernel.hostAnswers,
              (std::vector<KernelMessage>{{0x10, bytesFromHex("DF 01 01 00")}, {0x30, {}}}));
    EXPECT_FALSE(answerKernelCid(contents, 5, {}).has_value());
    EXPECT_FALSE(answerKernelCid(contents, 0x40, {}).has_value());
}

} // namespace
} // namespace ascsim
