/*
 * Checks the data exchanged when kernel parameters are loaded and transactions run: splitting
 * parameters into chunks, reading fixed-size status records, and picking results out of tagged
 * data. Chunking reports bad arguments as an error, while the records fall back to zeros when
 * their bytes are short, undecodable or lack a tag. A zero from a record therefore does not prove
 * that the reader sent one.
 */
#include "payment/AudioReaderSDK/AudioSmartCardReader.h"
#include "payment/AudioReaderSDK/ConfigurationParametersResponse.h"
#include "payment/AudioReaderSDK/EMVTLV.h"
#include "payment/AudioReaderSDK/KernelParameterChunks.h"
#include "payment/AudioReaderSDK/LoadParametersResponse.h"
#include "payment/AudioReaderSDK/ResetParametersResponse.h"
#include "payment/AudioReaderSDK/TransactionResponse.h"

#include "platform/foundation/Bytes.h"

#include <gtest/gtest.h>

namespace payment {
namespace {

using platform::Bytes;
using platform::bytesFromHex;

// Each byte is its own index modulo 256, so a chunk cut at a wrong offset does not compare equal.
Bytes counting(size_t count) {
    Bytes bytes(count);
    for (size_t i = 0; i < count; ++i) {
        bytes[i] = static_cast<uint8_t>(i);
    }
    return bytes;
}

// Builds an expected chunk: the header bytes from `hex`, then the parameters from `from` up to but
// not including `to`, which must not exceed their size.
Bytes header(const char* hex, const Bytes& parameters, size_t from, size_t to) {
    Bytes chunk = bytesFromHex(hex);
    chunk.insert(chunk.end(), parameters.begin() + static_cast<std::ptrdiff_t>(from),
                 parameters.begin() + static_cast<std::ptrdiff_t>(to));
    return chunk;
}

TEST(KernelParameterChunksTest, SplitsIntoFlagsTotalsAndOffsets) {
    Bytes p150 = counting(150);
    Bytes p128 = counting(128);
    Bytes p501 = counting(501);
    struct Case {
        const char* name;
        Bytes parameters;
        int chunkSize;
        std::vector<Bytes> chunks;
    };
    // A chunk starts with 02 if more follow or 01 if it is the last, then the total size and its
    // offset, two bytes each. 150 is 0x96; in 64s the offsets are 0, 0x40 and 0x80, and the last
    // chunk carries 22 bytes. An exact multiple adds no empty chunk, but empty parameters still
    // give one bare header.
    const Case cases[] = {
        {"150 in 64",
         p150,
         64,
         {header("02 00 96 00 00", p150, 0, 64), header("02 00 96 00 40", p150, 64, 128),
          header("01 00 96 00 80", p150, 128, 150)}},
        {"exactly two chunks",
         p128,
         64,
         {header("02 00 80 00 00", p128, 0, 64), header("01 00 80 00 40", p128, 64, 128)}},
        {"empty", {}, 64, {bytesFromHex("01 00 00 00 00")}},
        {"one message at the channel's limit", p501, 501, {header("01 01 F5 00 00", p501, 0, 501)}},
        {"a large chunk size for little data",
         p128,
         4096,
         {header("01 00 80 00 00", p128, 0, 128)}},
    };
    for (const auto& c : cases) {
        auto chunks = kernelParameterChunks(c.parameters, c.chunkSize);
        ASSERT_TRUE(chunks.ok()) << c.name;
        EXPECT_EQ(*chunks, c.chunks) << c.name;
    }
}

TEST(KernelParameterChunksTest, RefusesWhatCannotBeSent) {
    // 63 is just under the accepted 64, and 65536 does not fit the two-byte total. 502 fails
    // because the chunk would really carry 502 bytes; a chunk size of 4096 passes above with only
    // 128 bytes to send.
    const std::pair<Bytes, int> cases[] = {
        {counting(150), 63},
        {counting(150), -1},
        {Bytes(65536), 400},
        {counting(502), 502},
    };
    for (const auto& [parameters, chunkSize] : cases) {
        auto chunks = kernelParameterChunks(parameters, chunkSize);
        ASSERT_FALSE(chunks.ok()) << chunkSize;
        EXPECT_EQ(chunks.error().code, -9) << chunkSize;
    }
}

TEST(KernelRecordsTest, StatusRecordsReadFiveBytesOrNothing) {
    // Two bytes of result, one of state and a two-byte number, most significant byte first.
    ResetParametersResponse reset(bytesFromHex("01 02 03 04 05"));
    EXPECT_EQ(reset.result(), 0x0102);
    EXPECT_EQ(reset.state(), 3);
    EXPECT_EQ(reset.maxSize(), 0x0405);
    // A sixth byte is ignored; 00 96 gives 150.
    LoadParametersResponse load(bytesFromHex("00 00 01 00 96 FF"));
    EXPECT_EQ(load.result(), 0);
    EXPECT_EQ(load.state(), 1);
    EXPECT_EQ(load.dataReceived(), 150);
    // Four bytes would be enough for the result and the state, yet nothing is taken from an
    // incomplete record.
    for (const Bytes& shortData : {Bytes{}, bytesFromHex("01 02 03 04")}) {
        LoadParametersResponse partial(shortData);
        EXPECT_FALSE(KernelStatusRecord::isComplete(shortData));
        EXPECT_EQ(partial.result() + partial.state() + partial.dataReceived(), 0);
    }
}

TEST(KernelRecordsTest, ConfigurationFromTheLastElementOfEachTag) {
    // C6 occurs twice, with 2 and then 7, and the later one counts. DF10 holds 01 05, which is
    // 261, and DF11 holds 01 F4, which is 500.
    auto tags = EMVTLV::decodeTags(
        bytesFromHex("C1 02 00 00 C6 01 02 DF 10 02 01 05 DF 11 02 01 F4 C6 01 07"));
    ASSERT_TRUE(tags.ok());
    ConfigurationParametersResponse configuration(*tags);
    EXPECT_EQ(configuration.result(), 0u);
    EXPECT_EQ(configuration.state(), 7u);
    EXPECT_EQ(configuration.version(), 261u);
    EXPECT_EQ(configuration.maxSize(), 500u);
    EXPECT_EQ(
        ConfigurationParametersResponse(*EMVTLV::decodeTags(bytesFromHex("C1 01 05"))).maxSize(),
        0u);
}

TEST(KernelRecordsTest, TransactionResultsAndSignature) {
    struct Case {
        Bytes allTags;
        uint32_t processing;
        uint32_t transaction;
        bool signature;
    };
    // C1 gives the processing result and CB the transaction result. 0x81 asks for a signature and
    // 1 does not, so a later CB of 1 cancels the earlier 0x81. CB 05 81 is cut short and cannot be
    // decoded, which leaves both results 0.
    const Case cases[] = {
        {bytesFromHex("C1 02 00 01 CB 01 81"), 1, 0x81, true},
        {bytesFromHex("CB 01 81 CB 01 01"), 0, 1, false},
        {bytesFromHex("C1 01 00"), 0, 0, false},
        {bytesFromHex("CB 05 81"), 0, 0, false},
        {{}, 0, 0, false},
    };
    for (const auto& c : cases) {
        TransactionResponse response(c.allTags);
        // The raw bytes are handed back as received, even when they cannot be decoded.
        EXPECT_EQ(response.allTags(), c.allTags);
        EXPECT_EQ(response.getProcessingResult(), c.processing) << platform::hexString(c.allTags);
        EXPECT_EQ(response.getTransactionResult(), c.transaction) << platform::hexString(c.allTags);
        EXPECT_EQ(response.isSignatureRequired(), c.signature) << platform::hexString(c.allTags);
    }
}

TEST(KernelRecordsTest, PreprocessingCopiesEachC9To9F53AtTheEnd) {
    // The C9 elements stay in place, and their copies follow all other elements in the same order.
    // Output is encoded afresh, so 57 81 02 shrinks to 57 02. Input that cannot be decoded gives
    // no bytes at all, not the original ones.
    const std::pair<const char*, const char*> cases[] = {
        {"C9 01 01", "C9 01 01 9F 53 01 01"},
        {"C9 01 01 5A 01 47 C9 02 AA BB",
         "C9 01 01 5A 01 47 C9 02 AA BB 9F 53 01 01 9F 53 02 AA BB"},
        {"57 81 02 11 22", "57 02 11 22"},
        {"9F 02 05 01", ""},
        {"", ""},
    };
    for (const auto& [input, output] : cases) {
        EXPECT_EQ(AudioSmartCardReader::preprocessTags(bytesFromHex(input)), bytesFromHex(output))
            << input;
    }
}

} // namespace
} // namespace payment
