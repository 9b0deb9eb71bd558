/*
 * Checks how a status frame, its optional extension and the data block inside are measured and
 * located in a raw buffer.
 */
#include "printer-port/OnyxFrame.h"
#include "platform/foundation/Bytes.h"

#include <gtest/gtest.h>

using namespace printerport;

TEST(OnyxFrame, FindsStatusExtensionAndDataBlock) {
    struct Case {
        const char* hex;
        OnyxFrame::State state;
        size_t frameLength;
        bool hasData;
        std::string data;
    };
    // A plain frame has 7 bytes. With 80 in its second byte, a two-byte length and that many
    // further bytes follow: 7 + 2 + 8 = 17. Inside the extension, 3A 42 and a two-byte count
    // introduce the data; a count of 9 with only two bytes left is cut to those two.
    const Case cases[] = {
        {"0F 00 00 00 00 00 00", OnyxFrame::Complete, 7, false, ""},
        {"0F 00 00 00 00 00", OnyxFrame::Incomplete, 0, false, ""},
        {"31 00 00 00 00 00 00", OnyxFrame::Invalid, 0, false, ""},
        {"0F 80 00 00 00 00 00 00 08 00 00 3A 42 00 02 41 42", OnyxFrame::Complete, 17, true,
         "41 42"},
        {"0F 80 00 00 00 00 00 00 0A 00 00 00 00 3A 42 00 02 41 42", OnyxFrame::Complete, 19, true,
         "41 42"},
        {"0F 80 00 00 00 00 00 00 08 00 00 3A 42 00 09 41 42", OnyxFrame::Complete, 17, true,
         "41 42"},
        {"0F 80 00 00 00 00 00 00 03 01 02 03", OnyxFrame::Complete, 12, false, ""},
        {"0F 80 00 00 00 00 00 00 08 00 00 3A 42", OnyxFrame::Incomplete, 0, false, ""},
        {"0F 80 00 00 00 00 00 00", OnyxFrame::Incomplete, 0, false, ""},
    };
    for (const Case& c : cases) {
        platform::Bytes b = platform::bytesFromHex(c.hex);
        OnyxFrame f = parseOnyxFrame(b.data(), b.size());
        EXPECT_EQ(f.state, c.state) << c.hex;
        // The remaining fields are compared only for a complete frame.
        if (c.state != OnyxFrame::Complete) {
            continue;
        }
        EXPECT_EQ(f.frameLength, c.frameLength) << c.hex;
        EXPECT_EQ(f.hasData, c.hasData) << c.hex;
        if (c.hasData) {
            // The data offset counts from the start of the buffer, not from the extension.
            EXPECT_EQ(
                platform::hexString(platform::Bytes(b.begin() + long(f.dataOffset),
                                                    b.begin() + long(f.dataOffset + f.dataLength))),
                c.data)
                << c.hex;
        }
    }
}
