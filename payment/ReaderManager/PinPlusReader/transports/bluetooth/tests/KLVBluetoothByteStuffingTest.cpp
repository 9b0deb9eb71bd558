/*
 * Checks the byte stuffing of messages both ways: encoding a whole message, and decoding a stream
 * that notifications cut at awkward places. The decoder carries unfinished bytes from one call to
 * the next, so each test makes its own and feeds it the notifications in order through decodeAll.
 */
#include "payment/ReaderManager/PinPlusReader/transports/bluetooth/KLVBluetoothByteStuffing.h"

#include <gtest/gtest.h>

namespace payment {
namespace {

using platform::Bytes;

std::vector<Bytes> decodeAll(KLVBluetoothMessageDecoder& decoder,
                             const std::vector<Bytes>& notifications) {
    std::vector<Bytes> messages;
    for (const auto& value : notifications) {
        decoder.processInputData(value, [&](const Bytes& m) { messages.push_back(m); });
    }
    return messages;
}

TEST(KLVBluetoothByteStuffing, EncodesZeroesEscapesAndTheEndOfMessage) {
    struct Case {
        Bytes in;
        Bytes out;
    };
    // A zero becomes 0x0C. The bytes 0x08, 0x0A, 0x0C, 0x0D and 0x0E become 0x0E followed by the
    // byte plus 0xF0, so 0x0C turns into 0E FC. The pair 0E 0E ends the message.
    const Case cases[] = {
        {{0x01, 0x00, 0x0C}, {0x01, 0x0C, 0x0E, 0xFC, 0x0E, 0x0E}},
        {{0x00}, {0x0C, 0x0E, 0x0E}},
        {{0x08, 0x0A, 0x0D, 0x0E}, {0x0E, 0xF8, 0x0E, 0xFA, 0x0E, 0xFD, 0x0E, 0xFE, 0x0E, 0x0E}},
        {{0x02, 0x09, 0xFF}, {0x02, 0x09, 0xFF, 0x0E, 0x0E}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dataByEncodingData(c.in), c.out);
        // An empty message encodes to nothing, without even an end pair, so there is nothing to
        // decode back.
        if (!c.in.empty()) {
            KLVBluetoothMessageDecoder decoder;
            EXPECT_EQ(decodeAll(decoder, {c.out}), std::vector<Bytes>{c.in});
        }
    }
}

TEST(KLVBluetoothByteStuffing, AnEscapeEndingOneNotificationIsCompletedByTheNext) {
    KLVBluetoothMessageDecoder decoder;
    // Both pairs are split here: 0E | FC is an escaped 0x0C and 0E | 0E is the end.
    EXPECT_EQ(decodeAll(decoder, {{0x01, 0x0E}, {0xFC, 0x02, 0x0E}, {0x0E}}),
              std::vector<Bytes>{Bytes({0x01, 0x0C, 0x02})});
}

TEST(KLVBluetoothByteStuffing, BytesAfterTheEndOfAMessageStartTheNextOne) {
    KLVBluetoothMessageDecoder decoder;
    auto messages = decodeAll(decoder, {{0x01, 0x0E, 0x0E, 0x02, 0x0C}, {0x03, 0x0E, 0x0E}});
    EXPECT_EQ(messages, (std::vector<Bytes>{{0x01}, {0x02, 0x00, 0x03}}));
}

// Two whole messages in one notification are both handed over at once, not the second one at
// some later notification.
TEST(KLVBluetoothByteStuffing, TwoMessagesInOneNotificationAreBothDelivered) {
    KLVBluetoothMessageDecoder decoder;
    auto messages = decodeAll(decoder, {{0x01, 0x0E, 0x0E, 0x02, 0x0E, 0x0E}});
    EXPECT_EQ(messages, (std::vector<Bytes>{{0x01}, {0x02}}));
}

TEST(KLVBluetoothByteStuffing, AResetDropsAPartMessage) {
    KLVBluetoothMessageDecoder decoder;
    // Leaves two bytes and an open escape behind; the reset has to clear both for the 0x05 below
    // to stand alone.
    decodeAll(decoder, {{0x01, 0x02, 0x0E}});
    decoder.reset();
    EXPECT_EQ(decodeAll(decoder, {{0x05, 0x0E, 0x0E}}), std::vector<Bytes>{Bytes({0x05})});
}

} // namespace
} // namespace payment
