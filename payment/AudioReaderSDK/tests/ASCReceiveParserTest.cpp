/*
 * Feeds hand-built byte streams to the receive parser and checks which responses and SYN marks it
 * finds. Each receive() call reports what that call completed, while the decoded response stays in
 * the parser until takeResponse() collects it or reset() drops it. Bytes of an unfinished frame
 * are kept between calls, so a test can deliver a frame in pieces to the same parser.
 */
#include "payment/AudioReaderSDK/ASCReceiveParser.h"

#include "platform/foundation/Bytes.h"

#include <gtest/gtest.h>

namespace payment {
namespace {

using platform::Bytes;
using platform::bytesFromHex;

Bytes join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

ASCReceiveParser::Found feed(ASCReceiveParser& parser, const Bytes& bytes) {
    return parser.receive(bytes.data(), bytes.size());
}

TEST(ASCReceiveParserTest, FindsTheResponseBehindNoise) {
    const Bytes good = buildResponseFrame(0, {0x10, 0x20});
    struct Case {
        const char* name;
        Bytes bytes;
        int syns;
    };
    // A valid frame follows every prefix, so a parser that gave up on bad bytes or swallowed too
    // much would lose it. The numeric cases sit one past their limit: 0x81 is 129, and the length
    // bytes 02 07 make 519.
    const Case cases[] = {
        {"plain", good, 0},
        {"garbage before", join({bytesFromHex("00 FF 13 37"), good}), 0},
        {"false start byte", join({bytesFromHex("AC 02 AC 7F"), good}), 0},
        {"SYN before", join({bytesFromHex("AC 11 AC 11"), good}), 2},
        {"header byte 2 not zero", join({bytesFromHex("AC 01 01 00 00 00"), good}), 0},
        {"status over 128", join({bytesFromHex("AC 01 00 81 00 00"), good}), 0},
        {"length over 518", join({bytesFromHex("AC 01 00 00 02 07"), good}), 0},
    };
    for (const auto& c : cases) {
        ASCReceiveParser parser;
        auto found = feed(parser, c.bytes);
        EXPECT_TRUE(found.response) << c.name;
        EXPECT_EQ(found.syns, c.syns) << c.name;
        auto response = parser.takeResponse();
        ASSERT_TRUE(response) << c.name;
        // The frame was built with status 0, which the parser hands out as 100; a status such as 7
        // comes through unchanged.
        EXPECT_EQ(response->status, 100) << c.name;
        EXPECT_EQ(response->data, (Bytes{0x10, 0x20})) << c.name;
        // Taking a response empties its slot, so a second call has nothing to return.
        EXPECT_FALSE(parser.takeResponse()) << c.name;
    }
}

TEST(ASCReceiveParserTest, ASynInsideTheStreamIsConsumedWithoutDisturbingIt) {
    ASCReceiveParser parser;
    Bytes frame = buildResponseFrame(7, {});
    EXPECT_EQ(feed(parser, bytesFromHex("AC 11 00")).syns, 1);
    // The frame is cut after three bytes, inside its header, so the second call must carry on from
    // the kept part.
    EXPECT_FALSE(feed(parser, Bytes(frame.begin(), frame.begin() + 3)).response);
    auto found = feed(parser, Bytes(frame.begin() + 3, frame.end()));
    EXPECT_TRUE(found.response);
    EXPECT_EQ(parser.takeResponse()->status, 7);
}

TEST(ASCReceiveParserTest, WaitsForTheWholeFrameAndDropsItOnABadCrc) {
    ASCReceiveParser parser;
    Bytes frame = buildResponseFrame(0, Bytes(20, 0x42));
    // The bound i + 1 < size leaves the last byte out, so no earlier byte may complete the frame.
    for (size_t i = 0; i + 1 < frame.size(); ++i) {
        EXPECT_FALSE(feed(parser, {frame[i]}).response) << i;
    }
    EXPECT_TRUE(feed(parser, {frame.back()}).response);
    EXPECT_TRUE(parser.takeResponse());

    // Flipping one bit of the last byte breaks the checksum. The full free space at the end shows
    // that the bad frame and the SYN behind it were both consumed.
    frame.back() ^= 0x01;
    EXPECT_FALSE(feed(parser, join({frame, bytesFromHex("AC 11")})).response);
    EXPECT_FALSE(parser.takeResponse());
    EXPECT_EQ(parser.space(), ASCReceiveParser::kCapacity);
}

TEST(ASCReceiveParserTest, TheLargestAnnouncedResponseFits) {
    ASCReceiveParser parser;
    // 518 is the longest length accepted, and each data byte equals the start byte AC, so data
    // must not be mistaken for a new frame.
    Bytes frame = buildResponseFrame(0, Bytes(518, 0xAC));
    EXPECT_TRUE(feed(parser, frame).response);
    EXPECT_EQ(parser.takeResponse()->data.size(), 518u);
}

TEST(ASCReceiveParserTest, ResetDropsAResponseNotYetTaken) {
    ASCReceiveParser parser;
    feed(parser, buildResponseFrame(0, {1}));
    parser.reset();
    EXPECT_FALSE(parser.takeResponse());
}

} // namespace
} // namespace payment
