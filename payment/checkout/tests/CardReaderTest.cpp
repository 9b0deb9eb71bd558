/*
 * Checks the record kept about a card reader: how it is built from an audio reader's or a PIN
 * device's information, how a configuration changes its firmware identifier, and how it is written
 * out. Two written forms are compared as exact JSON text: the dictionary, which includes the
 * battery level and connection type, and the archive, which leaves both out but can be read back.
 * Most tests run a table of cases through one loop, with a trace naming the failing row. The
 * helpers at the top build the inputs.
 */
#include "payment/checkout/ZUDCardReader.h"

#include "payment/ReaderManager/PinPlusReader/KLVTransportType.h"
#include "payment/ReaderManager/PinPlusReader/transports/bluetooth/KLVBluetoothServices.h"

#include <gtest/gtest.h>

#include <functional>

namespace payment {
namespace {

// Capacity is a fraction of one, while the record's battery level is a percentage: 0.5 becomes 50.
ASCDeviceInfo audioInfo(std::optional<std::string> ident, int version, float capacity,
                        std::optional<std::string> serial = std::nullopt) {
    ASCDeviceInfo info;
    info.ident = std::move(ident);
    info.firmwareVersion = version;
    info.batteryCapacity = capacity;
    info.serialNumber = std::move(serial);
    return info;
}

// The values follow a fixed start that makes the parser return device information. For any other
// payload the cast gives null, which the factory accepts as "no information", so a wrong start
// would show up as blank fields and not as a crash.
std::shared_ptr<KLVCommandPayloadResponseGetDeviceInfo> deviceInfo(const char* values) {
    platform::Bytes payload = platform::bytesFromHex(std::string("01 01 00 00 ") + values);
    return std::dynamic_pointer_cast<KLVCommandPayloadResponseGetDeviceInfo>(
        KLVCommandPayloadResponse::payloadDataWithRawData(payload, false));
}

// The reader matters only for the Bluetooth LE transport; other transports leave it null.
KLVPinPlusReaderConfiguration configuration(int64_t transport,
                                            std::shared_ptr<KLVBluetoothReader> reader = nullptr) {
    KLVPinPlusReaderConfiguration made;
    made.setTransportType(transport);
    made.setBluetoothReader(std::move(reader));
    return made;
}

// A Bluetooth reader of its own for each test, known to advertise the given service.
std::shared_ptr<KLVBluetoothReader> bluetoothReader(const std::string& uuid,
                                                    std::optional<std::string> service) {
    auto reader = KLVBluetoothReader::bluetoothReaderWithPeripheralIdentifier(uuid);
    // The service tells which model the reader is. With none the model stays unknown, a case the
    // identifier test needs.
    reader->setDesiredServiceIdentifier(std::move(service));
    return reader;
}

TEST(CardReader, AudioReaderRecordsFromDeviceInformation) {
    struct Case {
        std::optional<std::string> ident;
        int version;
        float capacity;
        // None means that no reader is made. An identifier ending in "SCR" gives type A for
        // versions 1 and 1050 but type B for 2050 and -1234; one ending in "EMV" gives B for both
        // versions tried. Other endings, lower case, an empty identifier and a missing one are
        // refused.
        std::optional<ZUDReaderManagerReaderType> type;
        // Thousands, a point, then the remainder padded to three digits: 56 gives "0.056".
        // Division and remainder both keep the sign, so -1234 gives "-1.-234".
        const char* formatted;
        // Percentage rounded to a whole number with halves going up: 0.125 is 12.5 and gives 13.
        // Zero and negative capacities give none, yet 0.004 is above zero and gives a level of 0.
        std::optional<double> battery;
    };
    const Case cases[] = {
        {"XYZ-SCR", 1050, 0.875f, ZUDReaderManagerReaderTypeAudioSCR_A, "1.050", 88},
        {"XYZ-SCR", 2050, 0, ZUDReaderManagerReaderTypeAudioSCR_B, "2.050", std::nullopt},
        {"SCR", 1, 0.125f, ZUDReaderManagerReaderTypeAudioSCR_A, "0.001", 13},
        {"XYZ-SCR", -1234, -0.5f, ZUDReaderManagerReaderTypeAudioSCR_B, "-1.-234", std::nullopt},
        {"ABC-EMV", 1234, 0.5f, ZUDReaderManagerReaderTypeAudioSCR_B, "1.234", 50},
        {"ABC-EMV", 56, 0.004f, ZUDReaderManagerReaderTypeAudioSCR_B, "0.056", 0},
        {"XYZ-MSR", 1050, 0.5f, std::nullopt, "", std::nullopt},
        {"xyz-scr", 1050, 0.5f, std::nullopt, "", std::nullopt},
        {"", 1050, 0.5f, std::nullopt, "", std::nullopt},
        {std::nullopt, 1050, 0.5f, std::nullopt, "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ident.value_or("(none)") + " " + std::to_string(c.version));
        auto reader = ZUDCardReader::cardReaderWithDeviceInfo(
            audioInfo(c.ident, c.version, c.capacity, "SN-7"));
        // Must be an ASSERT: if a reader were expected but missing, the loop would otherwise skip
        // the row's remaining checks.
        ASSERT_EQ(reader != nullptr, c.type.has_value());
        if (!reader) {
            continue;
        }
        EXPECT_EQ(reader->type(), *c.type);
        EXPECT_EQ(reader->firmwareIdentifier(), c.ident);
        EXPECT_EQ(reader->firmwareVersion(), c.version);
        EXPECT_EQ(reader->formattedFirmwareVersion(), c.formatted);
        EXPECT_EQ(reader->batteryLevel(), c.battery);
        EXPECT_EQ(reader->serialNumber(), "SN-7");
        EXPECT_EQ(reader->readerConfiguration(), std::nullopt);
    }
}

TEST(CardReader, PinDeviceRecordFromDeviceInformation) {
    auto reader = ZUDCardReader::cardReaderPinPlusWithDeviceInfo(
        deviceInfo("CC 01 4B C1 04 01 02 0A 03 C7 06 00 00 00 00 00 10 CE 04 02 00 00 01"),
        configuration(KLVTransportTypeAudioSonavex));
    EXPECT_EQ(reader->type(), ZUDReaderManagerReaderTypePinPlus);
    EXPECT_EQ(reader->firmwareIdentifier(), "dez+");
    EXPECT_EQ(reader->batteryLevel(), 75);
    EXPECT_EQ(reader->firmwareVersion(), 0x01020A03);
    EXPECT_EQ(reader->formattedFirmwareVersion(), "1.2.10.3");
    EXPECT_EQ(reader->baseFirmwareVersion(), 0x02000001);
    EXPECT_EQ(reader->formattedBaseFirmwareVersion(), "2.0.0.1");
    EXPECT_EQ(reader->serialNumber(), "000000000004");
    // The entries come in alphabetical order, and the version number is decimal: 0x01020A03 is
    // 16910851. The base firmware checked above has no entry here, because the identifier is
    // "dez+" and not "air".
    EXPECT_EQ(reader->dictionaryRepresentation().dump(),
              R"({"battery_level":75,"connection_type":"audio_yt","firmware_identifier":"dez+",)"
              R"("firmware_vsn":"1.2.10.3","firmware_vsn_int":16910851,)"
              R"("serial_number":"000000000004"})");
    // A "dez+" level is printed without the percent sign that other readers get.
    EXPECT_EQ(reader->formattedBatteryLevel(), "75");
}

// Without information or configuration the factory still returns a usable record. It has the PIN
// device's type and identifier, falls back to "audio" as the connection and writes version 0,
// while missing texts and the battery level get no entry.
TEST(CardReader, BlankPinDeviceRecord) {
    auto reader = ZUDCardReader::cardReaderPinPlusWithDeviceInfo(nullptr, std::nullopt);
    EXPECT_EQ(reader->type(), ZUDReaderManagerReaderTypePinPlus);
    EXPECT_EQ(reader->dictionaryRepresentation().dump(),
              R"({"connection_type":"audio","firmware_identifier":"dez+","firmware_vsn_int":0})");
    EXPECT_EQ(reader->formattedBatteryLevel(), std::nullopt);
    EXPECT_EQ(reader->serialNumber(), std::nullopt);
}

// Bluetooth classic always means "air". For LE the reader's service decides: Air and Air lite give
// "air", and a missing reader, an unknown model or the PIN model gives "dez+". Audio transports
// and no configuration derive nothing.
TEST(CardReader, ConfigurationDerivesTheFirmwareIdentifier) {
    struct Case {
        const char* name;
        std::optional<KLVPinPlusReaderConfiguration> configuration;
        const char* expected;
    };
    const Case cases[] = {
        {"accessory", configuration(KLVTransportTypeBluetoothClassic), "air"},
        {"LE without reader", configuration(KLVTransportTypeBluetooth), "dez+"},
        {"LE, type not known",
         configuration(KLVTransportTypeBluetooth, bluetoothReader("CR-UNKNOWN", std::nullopt)),
         "dez+"},
        {"LE Air",
         configuration(KLVTransportTypeBluetooth, bluetoothReader("CR-AIR", klvble::kServiceAir)),
         "air"},
        {"LE Air lite",
         configuration(KLVTransportTypeBluetooth,
                       bluetoothReader("CR-AIRLITE", klvble::kServiceAirLite)),
         "air"},
        {"LE DEZ+",
         configuration(KLVTransportTypeBluetooth,
                       bluetoothReader("CR-PINPLUS", klvble::kServicePinPlus)),
         "dez+"},
        {"audio leaves it", configuration(KLVTransportTypeAudioSonavex), "old"},
        {"none leaves it", std::nullopt, "old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZUDCardReader reader;
        // Set before the configuration, so that "old" surviving proves the identifier was left
        // alone; set afterwards it would overwrite the derived value.
        reader.setFirmwareIdentifier("old");
        reader.setReaderConfiguration(c.configuration);
        EXPECT_EQ(reader.firmwareIdentifier(), c.expected);
        EXPECT_EQ(reader.readerConfiguration(), c.configuration);
    }
}

TEST(CardReader, DictionaryOfAudioReaderHasNoBaseFirmwareAndAlwaysTheVersionNumber) {
    auto reader = ZUDCardReader::cardReaderWithDeviceInfo(audioInfo("A-EMV", 0, 0));
    // Both base firmware fields are filled in on purpose, to show that they are held back for this
    // identifier and not merely empty.
    reader->setBaseFirmwareVersion(7);
    reader->setFormattedBaseFirmwareVersion("0.007");
    EXPECT_EQ(reader->dictionaryRepresentation().dump(),
              R"({"connection_type":"audio","firmware_identifier":"A-EMV","firmware_vsn":"0.000",)"
              R"("firmware_vsn_int":0})");
    EXPECT_EQ(reader->description(), reader->dictionaryRepresentation().dump() + " config: (null)");
}

// The number and the text are decided separately: at base 0 the text is still written and only the
// number is dropped. The classic transport supplies the "air" identifier that lets either appear.
TEST(CardReader, DictionaryOfAirReaderCarriesBaseFirmwareFromOne) {
    struct Case {
        int64_t base;
        const char* expected;
    };
    const Case cases[] = {
        {0, R"({"basefirmware_vsn":"0.0.0.0","connection_type":"bt_classic",)"
            R"("firmware_identifier":"air","firmware_vsn_int":0})"},
        {1, R"({"basefirmware_vsn":"0.0.0.0","basefirmware_vsn_int":1,)"
            R"("connection_type":"bt_classic","firmware_identifier":"air","firmware_vsn_int":0})"},
    };
    for (const Case& c : cases) {
        auto reader = ZUDCardReader::cardReaderPinPlusWithDeviceInfo(
            nullptr, configuration(KLVTransportTypeBluetoothClassic));
        // The null information leaves the base firmware unset, so both fields are given by hand.
        reader->setBaseFirmwareVersion(c.base);
        reader->setFormattedBaseFirmwareVersion("0.0.0.0");
        EXPECT_EQ(reader->dictionaryRepresentation().dump(), c.expected);
    }
}

// For "dez+" the text is the number as it stands; for the others it is cut, not rounded, to a
// whole percentage, so 87.9 gives "87%". The entry keeps the exact number but appears only from 1
// upwards: 0.5 and 0 have a text and no entry. A huge level is held to the largest 32-bit int in
// the text, while the entry keeps 1e+300.
TEST(CardReader, BatteryLevelTextsAndEntry) {
    struct Case {
        const char* identifier;
        std::optional<double> level;
        std::optional<std::string> text;
        const char* entry; // the dictionary's "battery_level", "" when absent
    };
    const Case cases[] = {
        {"dez+", 75, "75", "75"},
        {"dez+", 87.5, "87.5", "87.5"},
        {"dez+", 0.5, "0.5", ""},
        {"XYZ-SCR", 88, "88%", "88"},
        {"air", 87.9, "87%", "87.9"},
        {"air", 1, "1%", "1"},
        {"air", 0, "0%", ""},
        {"air", std::nullopt, std::nullopt, ""},
        {"air", 1e300, "2147483647%", "1e+300"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.identifier);
        ZUDCardReader reader;
        reader.setFirmwareIdentifier(c.identifier);
        reader.setBatteryLevel(c.level);
        EXPECT_EQ(reader.formattedBatteryLevel(), c.text);
        Json dictionary = reader.dictionaryRepresentation();
        // Asking contains first keeps a missing entry, shown as "", apart from one that is present
        // but null.
        EXPECT_EQ(dictionary.contains("battery_level") ? dictionary["battery_level"].dump() : "",
                  c.entry);
    }
}

TEST(CardReader, DescriptionNamesTheConfiguration) {
    auto config = configuration(KLVTransportTypeAudioPPCom);
    auto reader = ZUDCardReader::cardReaderPinPlusWithDeviceInfo(nullptr, config);
    // With a configuration its own description follows the dictionary; without one the text ends
    // in "(null)", as the audio reader test shows.
    EXPECT_EQ(reader->description(),
              reader->dictionaryRepresentation().dump() + " config: " + config.description());
}

// Compares the archived fields one by one, so that a failure names the field. The battery level is
// left out because the archive does not carry it, and a field added to the archive should be added
// here too.
void expectSameRecord(const ZUDCardReader& read, const ZUDCardReader& written) {
    EXPECT_EQ(read.readerConfiguration(), written.readerConfiguration());
    EXPECT_EQ(read.firmwareIdentifier(), written.firmwareIdentifier());
    EXPECT_EQ(read.firmwareVersion(), written.firmwareVersion());
    EXPECT_EQ(read.baseFirmwareVersion(), written.baseFirmwareVersion());
    EXPECT_EQ(read.serialNumber(), written.serialNumber());
    EXPECT_EQ(read.type(), written.type());
    EXPECT_EQ(read.formattedFirmwareVersion(), written.formattedFirmwareVersion());
    EXPECT_EQ(read.formattedBaseFirmwareVersion(), written.formattedBaseFirmwareVersion());
}

// The number 0 is dropped while its text "0.000" stays, and the level of 50 made from the capacity
// is not written. The type is stored as its number, so renumbering the reader types would change
// the meaning of stored archives.
TEST(CardReaderArchive, WritesPresentTextsNonZeroNumbersAndAlwaysTheType) {
    auto audio = ZUDCardReader::cardReaderWithDeviceInfo(audioInfo("A-EMV", 0, 0.5f));
    EXPECT_EQ(audio->encodeWithCoder().dump(),
              R"({"class":"ZUDCardReader","firmware_identifier":"A-EMV","firmware_vsn":"0.000",)"
              R"("reader_type":3})");

    auto pin = ZUDCardReader::cardReaderPinPlusWithDeviceInfo(
        deviceInfo("CC 01 4B C1 04 01 02 0A 03 C7 06 00 00 00 00 00 10 CE 04 02 00 00 01"),
        configuration(KLVTransportTypeAudioSonavex));
    // Unlike the dictionary, the archive keeps the base firmware for a "dez+" reader too. The
    // configuration is nested as an object with a class name of its own, which reading checks.
    EXPECT_EQ(pin->encodeWithCoder().dump(),
              R"({"basefirmware_vsn":"2.0.0.1","basefirmware_vsn_int":33554433,)"
              R"("class":"ZUDCardReader","firmware_identifier":"dez+","firmware_vsn":"1.2.10.3",)"
              R"("firmware_vsn_int":16910851,"reader_configuration":{)"
              R"("class":"KLVPinPlusReaderConfiguration","finishedSpeedNegotiation":false,)"
              R"("recvFrequency":0.0,"sendDivider":0,"transportType":1},)"
              R"("reader_type":4,"serial_number":"000000000004"})");
}

TEST(CardReaderArchive, ReadsBackWhatItWrote) {
    auto config =
        configuration(KLVTransportTypeBluetooth, bluetoothReader("CR-ROUND", klvble::kServiceAir));
    // This device information carries a battery level of 75, so the check for none further down
    // shows that the level is lost on the way through the archive.
    auto written = ZUDCardReader::cardReaderPinPlusWithDeviceInfo(
        deviceInfo("CC 01 4B C1 04 01 02 0A 03 C7 06 00 00 00 00 00 10 CE 04 02 00 00 01"), config);
    auto read = ZUDCardReader::initWithCoder(written->encodeWithCoder());
    ASSERT_TRUE(read);
    expectSameRecord(*read, *written);
    // The Bluetooth reader inside the configuration has to compare equal after reading as well,
    // not just the transport number.
    EXPECT_EQ(read->readerConfiguration()->bluetoothReader(), config.bluetoothReader());
    EXPECT_EQ(read->batteryLevel(), std::nullopt);

    // A second round for a record without configuration or base firmware, whose missing entries
    // must read back as the same unset fields.
    auto audio = ZUDCardReader::cardReaderWithDeviceInfo(audioInfo("XYZ-SCR", 1050, 0, "SN-1"));
    auto readAudio = ZUDCardReader::initWithCoder(audio->encodeWithCoder());
    ASSERT_TRUE(readAudio);
    expectSameRecord(*readAudio, *audio);
}

// Setting a configuration can derive an identifier, but while reading an archive the stored value
// has the last word. Without an entry the result is none, not a derived name; with one, the stored
// text is kept.
TEST(CardReaderArchive, StoredIdentifierReplacesTheDerivedOneEvenWhenAbsent) {
    Json archive = {{"class", "ZUDCardReader"},
                    {"reader_type", 4},
                    {"reader_configuration",
                     {{"class", "KLVPinPlusReaderConfiguration"}, {"transportType", 5}}}};
    auto withoutIdentifier = ZUDCardReader::initWithCoder(archive);
    ASSERT_TRUE(withoutIdentifier);
    EXPECT_EQ(withoutIdentifier->firmwareIdentifier(), std::nullopt);
    EXPECT_EQ(withoutIdentifier->readerConfiguration()->transportType(), 5);

    archive["firmware_identifier"] = "dez+";
    EXPECT_EQ(ZUDCardReader::initWithCoder(archive)->firmwareIdentifier(), "dez+");
}

// Archives that use the former class name must stay readable. Writing always uses the present
// name, so reading and saving again converts them.
TEST(CardReaderArchive, ReadsTheConfigurationUnderItsFormerClassName) {
    Json archive = {{"class", "ZUDCardReader"},
                    {"reader_type", 4},
                    {"reader_configuration",
                     {{"class", "KLVReaderConfiguration"},
                      {"transportType", 2},
                      {"sendDivider", 8},
                      {"recvFrequency", 4800.0},
                      {"finishedSpeedNegotiation", true}}}};
    auto reader = ZUDCardReader::initWithCoder(archive);
    ASSERT_TRUE(reader);
    // Built through the setters to show that each stored entry reaches its own field; transport
    // number 2 has to equal the named constant.
    KLVPinPlusReaderConfiguration expected = configuration(KLVTransportTypeAudioPPCom);
    expected.setSendDivider(8);
    expected.setRecvFrequency(4800);
    expected.setHasFinishedSpeedNegotiation(true);
    EXPECT_EQ(reader->readerConfiguration(), expected);
    EXPECT_EQ(reader->encodeWithCoder()["reader_configuration"]["class"],
              "KLVPinPlusReaderConfiguration");
}

TEST(CardReaderArchive, RefusesArchivesOfOtherClassesOrKinds) {
    const Json good = {{"class", "ZUDCardReader"},
                       {"reader_type", 2},
                       {"firmware_identifier", "XYZ-SCR"},
                       {"reader_configuration",
                        {{"class", "KLVPinPlusReaderConfiguration"}, {"transportType", 1}}}};
    // The unspoiled archive must load first; otherwise the refusals below could have some other
    // cause than the change under test.
    ASSERT_TRUE(ZUDCardReader::initWithCoder(good));
    struct Case {
        const char* name;
        // Makes a single change to a copy of the good archive, so each refusal can be put down to
        // that change.
        std::function<void(Json&)> spoil;
    };
    const Case cases[] = {
        {"array",
         [](Json& a) {
             // The good archive is still inside, so only the kind of the outermost value is wrong.
             a = Json::array({a});
         }},
        {"text",
         [](Json& a) {
             a = "ZUDCardReader";
         }},
        {"no class",
         [](Json& a) {
             a.erase("class");
         }},
        {"other class",
         [](Json& a) {
             // One letter longer than the right name, so comparing only the beginning would
             // wrongly accept it.
             a["class"] = "ZUDCardReaders";
         }},
        {"configuration of another class",
         [](Json& a) {
             a["reader_configuration"]["class"] = "KLVBluetoothReader";
         }},
        {"configuration without class",
         [](Json& a) {
             a["reader_configuration"].erase("class");
         }},
        {"configuration not an object",
         [](Json& a) {
             a["reader_configuration"] = "x";
         }},
        {"configuration field of a wrong kind",
         [](Json& a) {
             a["reader_configuration"]["transportType"] = "btle";
         }},
        {"version as text",
         [](Json& a) {
             a["firmware_vsn_int"] = "1050";
         }},
        {"version with fraction",
         [](Json& a) {
             // A fraction must be refused and not cut down to 1.
             a["basefirmware_vsn_int"] = 1.5;
         }},
        {"version beyond 64 bits",
         [](Json& a) {
             // Fits an unsigned 64-bit number but not the signed one that holds a version, where
             // it would turn into -1.
             a["firmware_vsn_int"] = UINT64_MAX;
         }},
        {"negative type",
         [](Json& a) {
             a["reader_type"] = -1;
         }},
        {"serial number as number",
         [](Json& a) {
             // A number is not converted to text, even though its digits could serve as a serial
             // number.
             a["serial_number"] = 1234;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json archive = good;
        c.spoil(archive);
        // One bad field refuses the whole archive: the result is null, not a partly filled record.
        EXPECT_EQ(ZUDCardReader::initWithCoder(archive), nullptr);
    }
}

} // namespace
} // namespace payment
