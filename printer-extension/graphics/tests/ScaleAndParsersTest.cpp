/*
 * Checks the byte commands built for a weighing scale and the parsers that read the scale's and
 * other peripherals' replies. A parser hands out a completion handler; Receiver plays the caller,
 * adding received bytes to one buffer and passing the handler the whole buffer with its count. The
 * handler returns 0 while no reply is found, 1 when one is parsed and, for weights, 2 for a reply
 * it cannot use, and it may lower the count. The parser then holds the outcome, so its getters are
 * read after the feed.
 */
#include "printer-extension/graphics/APSBuilderImpl.h"
#include "printer-extension/graphics/APSWeightParserImpl.h"
#include "printer-extension/graphics/ISCPConnectParser.h"

#include <gtest/gtest.h>

#include <memory>

using platform::Bytes;
using platform::bytesFromHex;
using platform::hexString;

namespace {

// A caller's receive loop: appends each read after the count the handler left and calls again.
struct Receiver {
    // Fixed size: `feed` copies into it without growing it, so the bytes held plus the new ones
    // must fit in 4096.
    std::vector<uint8_t> buffer = std::vector<uint8_t>(4096);
    int32_t count = 0;

    // The handler gets the address of `count` and may move the kept bytes to the front and shrink
    // it, so the next feed continues after what was kept.
    int64_t feed(const ReplyHandler& handler, const Bytes& bytes) {
        std::copy(bytes.begin(), bytes.end(), buffer.begin() + count);
        count += static_cast<int32_t>(bytes.size());
        return handler(buffer.data(), &count);
    }
    std::string held() const { return hexString(Bytes(buffer.begin(), buffer.begin() + count)); }
};

// `commands` gives the bare scale bytes. `passThroughCommands` puts 1B 1D 42 50 and a two-byte
// length, low byte first, before them: one weight request of 3 bytes gives 03 00. With nothing
// appended the frame is still made, with length 00 00. The base builder's append adds nothing.
TEST(ScaleBuilder, CommandsAndFrame) {
    APSBuilderImpl scale;
    EXPECT_EQ(hexString(scale.passThroughCommands()), "1B 1D 42 50 00 00");
    scale.appendZeroClear();
    scale.appendUnitChange();
    scale.appendWeightRequest();
    EXPECT_EQ(hexString(scale.commands()), "0A 5A 0D 0A 55 0D 0A 57 0D");
    APSBuilderImpl weight;
    weight.appendWeightRequest();
    EXPECT_EQ(hexString(weight.passThroughCommands()), "1B 1D 42 50 03 00 0A 57 0D");
    ISSCBBuilder base;
    base.appendZeroClear();
    EXPECT_TRUE(base.commands().empty());
}

// The three queries differ in the last byte alone. A parser that has seen no reply reports not
// connected.
TEST(ConnectParsers, QueriesOfEachPeripheral) {
    EXPECT_EQ(hexString(SDCPConnectParser().createSendCommands()), "1B 1E 42 41");
    EXPECT_EQ(hexString(SBcrCPConnectParser().createSendCommands()), "1B 1E 42 31");
    EXPECT_EQ(hexString(SSCPConnectParser().createSendCommands()), "1B 1E 42 51");
    EXPECT_TRUE(SDCPConnectParser().createReceiveCommands().empty());
    EXPECT_FALSE(SDCPConnectParser().connect());
}

// A reply is a four-byte header and a status byte. Once found, the header and what came before it
// are removed, while the status byte and later bytes stay held. With no match, the last four bytes
// are kept, since they could still begin a five-byte reply: six bytes 00 to 55 leave 22 33 44 55.
// Statuses 02 and 06 mean connected, 00 does not, and another peripheral's header counts as no
// match.
TEST(ConnectParsers, ReplyTable) {
    struct Case {
        const char* reply;
        int64_t result;
        bool connect;
        const char* held;
    };
    for (Case c :
         {Case{"1B 1E 42 41 02", 1, true, "02"}, Case{"1B 1E 42 41 00", 1, false, "00"},
          Case{"FF FF 1B 1E 42 41 06", 1, true, "06"}, Case{"1B 1E 42 41", 0, false, "1B 1E 42 41"},
          Case{"00 11 22 33 44 55", 0, false, "22 33 44 55"},
          Case{"1B 1E 42 41 02 AA", 1, true, "02 AA"},
          Case{"1B 1E 42 31 02", 0, false, "1E 42 31 02"}}) {
        SDCPConnectParser parser;
        Receiver receiver;
        int64_t result = receiver.feed(parser.completionHandler(), bytesFromHex(c.reply));
        EXPECT_EQ(result, c.result) << c.reply;
        EXPECT_EQ(parser.connect(), c.connect) << c.reply;
        EXPECT_EQ(receiver.held(), c.held) << c.reply;
    }
}

// The second reply has a stray 1B right before the real header, and the third has five bytes of
// noise, enough to force dropping before the header starts. The assert inside the loop requires 0
// after each byte but the last, so nothing is reported early.
TEST(ConnectParsers, ReplyArrivingOneByteAtATimeIsFound) {
    for (const char* reply :
         {"1B 1E 42 31 02", "00 1B 1B 1E 42 31 06", "FF FF FF FF FF 1B 1E 42 31 02"}) {
        SBcrCPConnectParser parser;
        Receiver receiver;
        int64_t result = 0;
        for (uint8_t byte : bytesFromHex(reply)) {
            ASSERT_EQ(result, 0) << reply;
            result = receiver.feed(parser.completionHandler(), Bytes{byte});
        }
        EXPECT_EQ(result, 1) << reply;
        EXPECT_TRUE(parser.connect()) << reply;
    }
}

// The handler may outlive its parser. It then returns 0 and leaves the five bytes in place, though
// a living parser takes the same bytes as a full reply.
TEST(ConnectParsers, HandlerOfAGoneParserParsesNothing) {
    ReplyHandler handler;
    {
        auto parser = std::make_unique<SDCPConnectParser>();
        handler = parser->completionHandler();
    }
    Receiver receiver;
    EXPECT_EQ(receiver.feed(handler, bytesFromHex("1B 1E 42 41 02")), 0);
    EXPECT_EQ(receiver.count, 5);
}

// 20-byte APS frame: LF, status bytes, the weight in bytes 6..18, CR.
Bytes apsFrame(char byte1, char byte4, const std::string& weight13) {
    Bytes frame(20, ' ');
    frame[0] = 0x0A;
    frame[1] = static_cast<uint8_t>(byte1);
    frame[4] = static_cast<uint8_t>(byte4);
    // A shorter weight leaves spaces behind it up to the CR. The text must not run past 13
    // characters, or it reaches the CR's place and then the end of the frame.
    std::copy(weight13.begin(), weight13.end(), frame.begin() + 6);
    frame[19] = 0x0D;
    return frame;
}

// Wraps a payload as the printer's reply: header, payload length with the low byte first (20
// becomes 14 00), then the payload.
Bytes weightReply(const Bytes& payload) {
    Bytes reply = bytesFromHex("1B 1D 42 52");
    reply.push_back(static_cast<uint8_t>(payload.size()));
    reply.push_back(static_cast<uint8_t>(payload.size() >> 8));
    reply.insert(reply.end(), payload.begin(), payload.end());
    return reply;
}

// Status comes from two frame bytes: S with G gives 2, Z with M gives 1, S with M gives 3. Spaces
// are taken out of the weight even in the middle, so " 12.5 lb" becomes "12.5lb".
TEST(WeightParser, QueriesAndReplies) {
    APSWeightParserImpl parser;
    EXPECT_EQ(hexString(parser.createSendCommands()), "1B 1D 42 53 1B 1D 42 50 03 00 0A 57 0D");
    EXPECT_EQ(hexString(parser.createReceiveCommands()), "1B 1D 42 52");
    EXPECT_EQ(parser.status(), 0);
    EXPECT_EQ(parser.weight(), "");

    struct Case {
        Bytes reply;
        int64_t result;
        int64_t status;
        const char* weight;
    };
    Bytes frame = apsFrame('S', 'G', "   1.234kg   ");
    // The length bytes still say 20 while 19 follow, so this case covers a payload that is not
    // complete yet.
    Bytes short19 = weightReply(frame);
    short19.pop_back();
    for (const Case& c : {Case{weightReply(frame), 1, 2, "1.234kg"},
                          Case{weightReply(apsFrame('Z', 'M', "0.000kg")), 1, 1, "0.000kg"},
                          Case{weightReply(apsFrame('S', 'M', " 12.5 lb")), 1, 3, "12.5lb"},
                          Case{short19, 2, 0, ""}, Case{weightReply(Bytes(20, 'x')), 2, 0, ""},
                          Case{bytesFromHex("1B 1D 42 52 00"), 0, 0, ""}}) {
        APSWeightParserImpl p;
        Receiver receiver;
        EXPECT_EQ(receiver.feed(p.completionHandler(), c.reply), c.result);
        EXPECT_EQ(p.status(), c.status);
        EXPECT_EQ(p.weight(), c.weight);
    }
}

// Nothing received is thrown away: a reply split across reads is completed by the next one.
TEST(WeightParser, ReplySplitAcrossReadsIsCompleted) {
    Bytes reply = bytesFromHex("77 1B 1D");
    Bytes frame = weightReply(apsFrame('S', 'G', "   0.450kg"));
    reply.insert(reply.end(), frame.begin(), frame.end());
    // The reply is 29 bytes: 3 of noise ending in a false header start, 6 of header and length, 20
    // of frame. Pieces of 7 and 13 cut it at different places, and single bytes cut it everywhere.
    for (size_t piece : {size_t{1}, size_t{7}, size_t{13}}) {
        APSWeightParserImpl parser;
        Receiver receiver;
        int64_t result = 0;
        for (size_t at = 0; at < reply.size(); at += piece) {
            // Before the end a read may return 0 or 2, as a header with a short payload gives 2;
            // just 1 would be too early.
            ASSERT_NE(result, 1) << piece;
            Bytes part(reply.begin() + static_cast<long>(at),
                       reply.begin() + static_cast<long>(std::min(reply.size(), at + piece)));
            result = receiver.feed(parser.completionHandler(), part);
        }
        EXPECT_EQ(result, 1) << piece;
        EXPECT_EQ(parser.weight(), "0.450kg") << piece;
        EXPECT_EQ(parser.status(), 2);
    }
}

} // namespace
