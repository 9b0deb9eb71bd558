/*
 * Carries a reader configuration through its two JSON forms. encodeWithCoder() and initWithCoder()
 * write and read the archive, which must restore an equal object, while dictionaryRepresentation()
 * gives a smaller form that names the transport. Decoding is lenient about absence but strict
 * about types: a missing key leaves the default, and a value of the wrong kind rejects the whole
 * archive. The Bluetooth reader inside is a shared record found by its identifier.
 */
#include "payment/ReaderManager/PinPlusReader/KLVPinPlusReaderConfiguration.h"

#include <gtest/gtest.h>

using namespace payment;

namespace {

// The archived form of the record that pairedReader() builds, so the three values must be kept the
// same in both places.
const Json kBluetoothReader = {{"uuid", "6F1D2A0C-31B4-4D0E-9E52-0A1B2C3D4E5F"},
                               {"service", "BC2F4CC6-AAEF-4351-9034-D66268E328F1"},
                               {"name", "DEZ+ 217"}};

std::shared_ptr<KLVBluetoothReader> pairedReader() {
    auto reader = KLVBluetoothReader::bluetoothReaderWithPeripheralIdentifier(
        "6F1D2A0C-31B4-4D0E-9E52-0A1B2C3D4E5F");
    // The identifier leads to one shared record, so repeated calls write these values to the same
    // object.
    reader->setDesiredServiceIdentifier("BC2F4CC6-AAEF-4351-9034-D66268E328F1");
    reader->setCachedReaderName("DEZ+ 217");
    return reader;
}

// Gives the fields values other than zero or none, so that one lost on the way through the archive
// shows up as a difference.
KLVPinPlusReaderConfiguration everyFieldSet() {
    KLVPinPlusReaderConfiguration configuration;
    configuration.setHasFinishedSpeedNegotiation(true);
    configuration.setRecvFrequency(4410.7f);
    configuration.setBluetoothReader(pairedReader());
    configuration.setBluetoothClassicSerialNumber("0521004217");
    configuration.setTransportType(2);
    configuration.setSendDivider(7);
    return configuration;
}

} // namespace

TEST(KLVPinPlusReaderConfiguration, RoundTripsThroughItsArchiveAndItsText) {
    KLVPinPlusReaderConfiguration configuration = everyFieldSet();
    Json archive = configuration.encodeWithCoder();
    EXPECT_EQ(archive["sendDivider"], 7);
    EXPECT_EQ(archive["finishedSpeedNegotiation"], true);
    EXPECT_EQ(archive["transportType"], 2);
    EXPECT_EQ(archive["bluetoothReader"], kBluetoothReader);
    EXPECT_EQ(archive["bluetoothClassicSerialNumber"], "0521004217");

    // Going through text and not just the Json object shows that the float 4410.7f survives being
    // printed and parsed.
    auto decoded = KLVPinPlusReaderConfiguration::initWithCoder(Json::parse(archive.dump()));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, configuration);
    EXPECT_EQ(decoded->recvFrequency(), 4410.7f);
    // Compares pointers, not contents: decoding must hand back the existing record instead of
    // making a second one.
    EXPECT_EQ(decoded->bluetoothReader(), pairedReader()) << "the one record of the reader";
}

TEST(KLVPinPlusReaderConfiguration, MissingKeysReadAsZeroOrNone) {
    // An explicit null counts as a missing key.
    for (const Json& archive : {Json::object(), Json{{"transportType", nullptr}}}) {
        auto decoded = KLVPinPlusReaderConfiguration::initWithCoder(archive);
        ASSERT_TRUE(decoded) << archive;
        EXPECT_EQ(*decoded, KLVPinPlusReaderConfiguration());
    }
    auto plain = KLVPinPlusReaderConfiguration::initWithCoder({{"transportType", 3}});
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->transportType(), 3);
    EXPECT_EQ(plain->sendDivider(), 0);
    EXPECT_FALSE(plain->bluetoothClassicSerialNumber());
}

TEST(KLVPinPlusReaderConfiguration, AMalformedArchiveGivesNone) {
    // The first four are not objects. The others hold one bad value each, such as text or a
    // fraction for an integer, 2^64 - 1, which is beyond a signed 64-bit integer, 1e300, which is
    // beyond a float, the number 1 for a boolean, or a numeric uuid.
    const Json malformed[] = {
        Json::array({1, 2}),
        "transportType",
        nullptr,
        3,
        {{"transportType", "3"}},
        {{"transportType", 3.5}},
        {{"sendDivider", 18446744073709551615u}},
        {{"recvFrequency", "6300"}},
        {{"recvFrequency", 1e300}},
        {{"finishedSpeedNegotiation", 1}},
        {{"bluetoothReader", "6F1D2A0C-31B4-4D0E-9E52-0A1B2C3D4E5F"}},
        {{"bluetoothReader", Json::array()}},
        {{"bluetoothReader", {{"uuid", 5}}}},
        {{"bluetoothClassicSerialNumber", 521004217}},
    };
    for (const Json& archive : malformed) {
        EXPECT_FALSE(KLVPinPlusReaderConfiguration::initWithCoder(archive)) << archive;
    }
}

TEST(KLVPinPlusReaderConfiguration, TheDictionaryNamesTheTransport) {
    // Types 1, 2 and 5 have names of their own; the other numbers tried here, 6 and 7 included,
    // come out as btle.
    const struct {
        int64_t type;
        const char* name;
    } cases[] = {{0, "btle"}, {1, "audio_yt"},   {2, "audio_pp"}, {3, "btle"},
                 {4, "btle"}, {5, "bt_classic"}, {6, "btle"},     {7, "btle"}};
    for (const auto& c : cases) {
        KLVPinPlusReaderConfiguration configuration = everyFieldSet();
        configuration.setTransportType(c.type);
        Json dictionary = configuration.dictionaryRepresentation();
        EXPECT_EQ(dictionary[kKLVPinPlusReaderConfigurationKeyTransportType], c.name) << c.type;
        // Type 2 adds the negotiation flag, the divider and the frequency to the name, which makes
        // four entries. The other types give the name alone, even though those fields are set.
        EXPECT_EQ(dictionary.size(), c.type == 2 ? 4u : 1u) << c.type;
    }
    Json manchester = everyFieldSet().dictionaryRepresentation();
    EXPECT_EQ(manchester["finishedSpeedNegotiation"], true);
    EXPECT_EQ(manchester["sendDivider"], 7);
    // Widening 4410.7f does not give the double 4410.7, so the expected value has to take the same
    // route through float.
    EXPECT_EQ(manchester["recvFrequency"].get<double>(), static_cast<double>(4410.7f));
}

TEST(KLVPinPlusReaderConfiguration, TheBluetoothReaderComesBackFromItsArchive) {
    const std::string identifier = "0C7E1D62-5A0B-4F7C-8E2D-3B9A1C4D5E6F";
    auto decoded = KLVPinPlusReaderConfiguration::initWithCoder(
        {{"transportType", 3},
         {"bluetoothReader",
          {{"uuid", identifier}, {"service", "E3BBC0AC-6AB5-4D40-A86C-F6AB146C9B4B"}}}});
    ASSERT_TRUE(decoded);
    ASSERT_TRUE(decoded->bluetoothReader());
    EXPECT_EQ(decoded->bluetoothReader(),
              KLVBluetoothReader::bluetoothReaderWithPeripheralIdentifier(identifier));
    EXPECT_EQ(decoded->bluetoothReader()->readerWake(), KLVBluetoothReaderWakeSupported);

    // A reader entry without a uuid is not malformed. The archive decodes, but there is no
    // identifier to find a record by, so no reader is set.
    auto withoutIdentifier =
        KLVPinPlusReaderConfiguration::initWithCoder({{"bluetoothReader", {{"name", "DEZ+"}}}});
    ASSERT_TRUE(withoutIdentifier);
    EXPECT_FALSE(withoutIdentifier->bluetoothReader());
}
