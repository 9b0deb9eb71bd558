/*
 * Checks how device details, custom data, the RSA block and key commands travel between caller and
 * reader. Replies are first decoded directly on ASCDeviceInfo, then through the driver, where the
 * count of stream writes shows what was really asked and what came from memory. Device information
 * is kept after a successful read, while a failed read leaves it to be asked again. RSA blocks go
 * to a key store on disk, which the tests inspect along with the returned value.
 */
#include "ReaderFixture.h"

#include <sys/stat.h>

namespace payment::test {
namespace {

using platform::Bytes;
using platform::bytesFromHex;
using platform::bytesOf;

class InfoTest : public ReaderFixture {};

TEST(ASCDeviceInfoTest, RepliesDecodeAsTheReaderSendsThem) {
    ASCDeviceInfo info;
    // The name ends at the zero byte, and the four version digits follow with the lowest first: 01
    // 03 09 01 is 1 + 30 + 900 + 1000 = 1931.
    ASSERT_TRUE(info.setIdentification(bytesFromHex("53 43 52 00 01 03 09 01")));
    EXPECT_EQ(info.ident, "SCR");
    EXPECT_EQ(info.firmwareVersion, 1931);
    EXPECT_EQ(info.firmwareVersionString, "1.931");
    // A version one digit short and a name without its terminator are both refused, and the
    // version decoded earlier stays.
    EXPECT_FALSE(info.setIdentification(bytesFromHex("53 43 52 00 01 03 09")));
    EXPECT_FALSE(info.setIdentification(bytesOf("SCR")));
    EXPECT_EQ(info.firmwareVersion, 1931);

    info.setSerialNumber(bytesOf(" 12345\t"));
    EXPECT_EQ(info.serialNumber, "12345");
    // FF cannot occur in UTF-8 text, so the serial becomes empty instead of keeping the previous
    // 12345.
    info.setSerialNumber(bytesFromHex("FF 31 32"));
    EXPECT_EQ(info.serialNumber, "");

    // 03 07 is 3.7 V, returned as 37 tenths; 0x55 is 85, giving a capacity of 0.85; the next byte
    // is the charging state.
    EXPECT_EQ(info.setBattery(bytesFromHex("03 07 55 01 00")), 37);
    EXPECT_FLOAT_EQ(info.batteryVoltage, 3.7f);
    EXPECT_FLOAT_EQ(info.batteryCapacity, 0.85f);
    EXPECT_EQ(info.batteryChargingState, 1);
    // Unlike a bad identification, a short battery reply resets the old readings: voltage and
    // capacity to 0, charging state to 2.
    EXPECT_EQ(info.setBattery(bytesFromHex("03 07 55 01")), 0);
    EXPECT_FLOAT_EQ(info.batteryVoltage, 0);
    EXPECT_FLOAT_EQ(info.batteryCapacity, 0);
    EXPECT_EQ(info.batteryChargingState, 2);
}

TEST_F(InfoTest, DeviceInformationIsReadOnceAndAnsweredOnTheMainQueue) {
    answerSystem({{1, bytesFromHex("53 43 52 00 01 03 09 01")},
                  {9, bytesOf(" 12345 ")},
                  {4, bytesFromHex("03 07 55 01 00")}});
    std::optional<std::string> ident;
    int version = 0;
    // Zero can mean "not answered yet" because success is reported as 100.
    int64_t status = 0;
    reader->getIdentifierAndVersionWithCompletionBlock(
        [&](int64_t s, std::optional<std::string> i, int v) {
            status = s;
            ident = i;
            version = v;
        });
    ASSERT_TRUE(loop.runUntil([&] { return status != 0; }));
    EXPECT_EQ(status, 100);
    EXPECT_EQ(ident, "SCR");
    EXPECT_EQ(version, 1931);
    EXPECT_EQ(reader->batteryVoltage(), 37);
    // One write each for identification, serial and battery. The count must still be 3 after
    // getDeviceInfo(), which answers from what was kept.
    EXPECT_EQ(stream->writes().size(), 3u);

    auto info = reader->getDeviceInfo();
    ASSERT_TRUE(info.ok());
    EXPECT_EQ(info->serialNumber, "12345");
    EXPECT_EQ(stream->writes().size(), 3u);
}

TEST_F(InfoTest, AShortIdentificationIsAnErrorAndIsAskedAgain) {
    answerSystem({{1, bytesOf("SCR")}});
    auto info = reader->getDeviceInfo();
    ASSERT_FALSE(info.ok());
    EXPECT_EQ(info.error().code, -3);
    // The digits 00 03 09 01 give 1930. The failed attempt made one write, and this one adds two,
    // for identification and serial.
    answerSystem({{1, bytesFromHex("41 00 00 03 09 01")}, {9, bytesOf("7")}, {4, Bytes{1}}});
    info = reader->getDeviceInfo();
    ASSERT_TRUE(info.ok());
    EXPECT_EQ(info->firmwareVersion, 1930);
    EXPECT_EQ(info->serialNumber, "7");
    // The battery is read with a fresh object only, that is after the next power-on.
    EXPECT_EQ(stream->writes().size(), 3u);
}

TEST_F(InfoTest, CustomDataIsPaddedToItsBlockAndLimited) {
    answerAll(0);
    ASSERT_TRUE(reader->sysWriteCustomDataToAddress(0x0102, Bytes(5, 0xEE)).ok());
    // The address goes first, high byte in front, followed by the data and 123 zeros that fill 5
    // bytes up to a block of 128.
    Bytes expected{0x01, 0x02};
    expected.insert(expected.end(), 5, 0xEE);
    expected.insert(expected.end(), 123, 0x00);
    EXPECT_EQ(dataOf(stream->writes().at(0).bytes), expected);
    EXPECT_EQ(stream->writes()[0].bytes[3], 0x10);

    // 128 bytes is the largest block allowed. At 129 the call fails before sending, which is why
    // the write count stops at 2.
    EXPECT_TRUE(reader->sysWriteCustomDataToAddress(0, Bytes(128, 1)).ok());
    auto tooLong = reader->sysWriteCustomDataToAddress(0, Bytes(129, 1));
    ASSERT_FALSE(tooLong.ok());
    EXPECT_EQ(tooLong.error().code, -9);
    EXPECT_EQ(tooLong.error().description, "Invalid argument: data");
    EXPECT_EQ(stream->writes().size(), 2u);

    answerAll(0, {0xAB});
    // The request carries only the two address bytes, and the result is whatever the reader sent:
    // one byte here, although 100 were asked for.
    auto read = reader->sysReadCustomDataFromAddress(0x0304, 100);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(*read, Bytes{0xAB});
    EXPECT_EQ(dataOf(stream->writes().back().bytes), (Bytes{0x03, 0x04}));
}

TEST_F(InfoTest, TheRSABlockIsKeptInTheUsersOwnStore) {
    Bytes block(256);
    for (size_t i = 0; i < block.size(); ++i) {
        // The cast keeps the low eight bits. As 7 is odd, all 256 values differ, so a block
        // shifted by even one byte would not match.
        block[i] = static_cast<uint8_t>(i * 7);
    }
    // Two bytes precede the block in the reply and must not appear in the returned or stored copy.
    Bytes reply{0x00, 0x01};
    reply.insert(reply.end(), block.begin(), block.end());
    answerAll(0, reply);
    auto fetched = reader->getRSABlock(3, std::string("SN-1"));
    ASSERT_TRUE(fetched.ok());
    EXPECT_EQ(*fetched, block);
    EXPECT_EQ(reader->keyStore().rsaBlock(), block);
    EXPECT_EQ(reader->keyStore().keyVersion(), 3);
    EXPECT_EQ(reader->keyStore().deviceSerial(), "SN-1");
    struct stat info {};
    ASSERT_EQ(::stat((keyFolder / "keys.json").c_str(), &info), 0);
    // The stored key file has to be readable and writable by its owner only.
    EXPECT_EQ(info.st_mode & 0777, 0600);

    // Fetching without a serial clears the stored SN-1 too, so the new block is not tied to the
    // earlier device.
    ASSERT_TRUE(reader->getRSABlock(4, std::nullopt).ok());
    EXPECT_EQ(reader->keyStore().keyVersion(), 4);
    EXPECT_FALSE(reader->keyStore().deviceSerial());

    // The reply is too short for a block. Version 4 remaining in the store shows that nothing is
    // saved until the reply has been accepted.
    answerAll(0, {0x00});
    auto shortReply = reader->getRSABlock(5, std::string("SN-2"));
    ASSERT_FALSE(shortReply.ok());
    EXPECT_EQ(shortReply.error().code, -3);
    EXPECT_EQ(reader->keyStore().keyVersion(), 4);
}

TEST_F(InfoTest, KeyCommandsAndTheirCompletionForms) {
    answerAll(0, {0, 0, 0, 1, 0, 0, 0, 2});
    std::optional<Bytes> version;
    int64_t status = 0;
    reader->getKeyVersion([&](int64_t s, std::optional<Bytes> data) {
        status = s;
        version = data;
    });
    ASSERT_TRUE(loop.runUntil([&] { return status != 0; }));
    EXPECT_EQ(status, 100);
    EXPECT_EQ(version, (Bytes{0, 0, 0, 1, 0, 0, 0, 2}));

    // A reader status other than 0 reaches the completion as it is, here 15.
    answerAll(15);
    status = 0;
    reader->setKey(Bytes(40, 0x11), [&](int64_t s) { status = s; });
    ASSERT_TRUE(loop.runUntil([&] { return status != 0; }));
    EXPECT_EQ(status, 15);
    EXPECT_EQ(stream->writes().back().bytes[3], 0x0B);
    EXPECT_EQ(dataOf(stream->writes().back().bytes), Bytes(40, 0x11));

    answerAll(0);
    ASSERT_TRUE(reader->sysSetReaderID(bytesOf("ID")).ok());
    ASSERT_TRUE(reader->sysActivateReaderByID(bytesOf("ID")).ok());
    auto writes = stream->writes();
    // The mask leaves the top bit of this byte out of the comparison; the next byte tells the two
    // ID commands apart, 7 for setting and 8 for activating.
    EXPECT_EQ(writes[writes.size() - 2].bytes[2] & 0x7F, 3);
    EXPECT_EQ(writes[writes.size() - 2].bytes[3], 7);
    EXPECT_EQ(writes.back().bytes[3], 8);
}

} // namespace
} // namespace payment::test
