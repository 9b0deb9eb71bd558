/*
 * Follows one saved card reader record per merchant code and reader mask through a store backed by
 * a JSON file: how its key is spelled, how it is written, found, moved from older entries and
 * reset. Tests write through store_ and, to prove that the change reached the disk, open a second
 * Store on the same path. A lookup for a mask also accepts an entry saved without a mask and the
 * older connection entries, and moves what it finds to the current key. Log lines go to one list
 * shared by the process, so a test can tell a silent miss from a reported one.
 */
#include "payment/checkout/ZUDReaderDefaults.h"

#include "payment/ReaderManager/PinPlusReader/KLVTransportType.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/tests/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace payment {
namespace {

using Store = ZUDReaderDefaults::Store;

// The sink lambda captures nothing, so the list has to live outside the fixture; as a
// function-local static it is built on first use.
std::vector<std::string>& logged() {
    static std::vector<std::string> lines;
    return lines;
}

class ReaderDefaults : public ::testing::Test {
protected:
    void SetUp() override {
        logged().clear();
        // The line arrives as a view and is copied into a string, since the text behind a view may
        // be gone once the sink returns.
        platform::setLogSink([](std::string_view line) { logged().emplace_back(line); });
    }
    // The sink is set for the whole process, so without this the lines of later tests would still
    // land in the list.
    void TearDown() override { platform::setLogSink(nullptr); }

    std::filesystem::path file() const { return dir_ / "defaults.json"; }
    // A file that was never created gives an empty string, so a search for text that must be
    // absent works whether or not the store wrote anything.
    std::string fileText() const {
        std::ifstream in(file());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // No reader type is set here: the factory derives it, and the tests expect AudioSCR_A, stored
    // as 2. The version 1050 is stored twice, as the text "1.050" and as the number.
    static std::shared_ptr<ZUDCardReader> audioReader() {
        ASCDeviceInfo info;
        info.ident = "XYZ-SCR";
        info.firmwareVersion = 1050;
        info.serialNumber = "SN-31";
        return ZUDCardReader::cardReaderWithDeviceInfo(info);
    }

    platform::test::TempDir dir_;
    // Must stay below dir_: members are built in order of declaration, and file() reads dir_. In
    // the reverse order of destruction the store also goes before its folder.
    Store store_{file()};
};

TEST_F(ReaderDefaults, KeyTexts) {
    EXPECT_EQ(ZUDReaderDefaults::cardReaderDefaultsKeyForMerchantCode("M42", 9),
              "ZUDReaderDefaultsDataKey-M429");
    EXPECT_EQ(ZUDReaderDefaults::cardReaderDefaultsKeyForMerchantCode("M42", 0),
              "ZUDReaderDefaultsDataKey-M42");
    // 4294967296 is 2 to the power 32. A mask cut to 32 bits would become 0 and give the key
    // without a mask, so this holds the key to the full width.
    EXPECT_EQ(ZUDReaderDefaults::cardReaderDefaultsKeyForMerchantCode("M42", 4294967296UL),
              "ZUDReaderDefaultsDataKey-M424294967296");
    EXPECT_EQ(ZUDReaderDefaults::legacyUserDefaultsKeyConnectionTypeWithMerchantCode("M42"),
              "ZUDReaderManagerConnectionType-M42");
    EXPECT_EQ(
        ZUDReaderDefaults::legacyUserDefaultsKeyConnectedBluetoothReaderUUIDWithMerchantCode("M42"),
        "ZUDReaderManagerConnectedBluetoothReaderUUIDKey-M42");
}

TEST_F(ReaderDefaults, SavedRecordSurvivesInTheFile) {
    ZUDReaderDefaults::saveCardReader(store_, audioReader(), "M42", 2);
    EXPECT_NE(fileText().find("SN-31"), std::string::npos);
    Store reopened(file());
    // Pins the stored format to the letter: a version beside a root that names its class. A
    // changed field name or version fails here, a reminder that files saved earlier still have to
    // be read.
    EXPECT_EQ(reopened.objectForKey("ZUDReaderDefaultsDataKey-M422")->dump(),
              R"({"root":{"class":"ZUDCardReader","firmware_identifier":"XYZ-SCR",)"
              R"("firmware_vsn":"1.050","firmware_vsn_int":1050,"reader_type":2,)"
              R"("serial_number":"SN-31"},"version":1})");
    auto read = ZUDReaderDefaults::savedCardReaderForMerchantCode(reopened, "M42", 2);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->dictionaryRepresentation(), audioReader()->dictionaryRepresentation());
    EXPECT_EQ(read->type(), ZUDReaderManagerReaderTypeAudioSCR_A);
    // Another merchant and no merchant at all are ordinary misses: they give null and, as the
    // empty log below confirms, no complaint.
    EXPECT_EQ(ZUDReaderDefaults::savedCardReaderForMerchantCode(reopened, "M43", 2), nullptr);
    EXPECT_EQ(ZUDReaderDefaults::savedCardReaderForMerchantCode(reopened, std::nullopt, 2),
              nullptr);
    EXPECT_TRUE(logged().empty());
}

TEST_F(ReaderDefaults, NothingIsSavedWithoutMerchantCodeOrRecord) {
    // An absent code and an empty one must behave alike, for saving as well as for the query.
    const std::optional<std::string> noCodes[] = {std::nullopt, ""};
    for (const auto& code : noCodes) {
        ZUDReaderDefaults::saveCardReader(store_, audioReader(), code, 2);
        EXPECT_FALSE(ZUDReaderDefaults::userHasSavedConnectionTypeForMerchantCode(store_, code, 2));
    }
    ZUDReaderDefaults::saveCardReader(store_, nullptr, "M42", 2);
    // Ends in "-2" because that is the key an empty merchant code would give with mask 2. The next
    // key is where the null record would have gone.
    EXPECT_FALSE(store_.objectForKey("ZUDReaderDefaultsDataKey-2"));
    EXPECT_FALSE(store_.objectForKey("ZUDReaderDefaultsDataKey-M422"));
    // Flushes first, so that a stray entry still waiting in memory would show up in the file
    // checks.
    store_.synchronize();
    EXPECT_EQ(Store(file()).objectForKey("ZUDReaderDefaultsDataKey-2"), std::nullopt);
    EXPECT_EQ(fileText().find("ZUDReaderDefaultsDataKey"), std::string::npos);
}

TEST_F(ReaderDefaults, UnreadableStoredValuesGiveNoRecordAndOneLogLine) {
    Json good = Json::parse(R"({"version":1,"root":{"class":"ZUDCardReader","reader_type":2,)"
                            R"("serial_number":"SN-31"}})");
    // The control: this value decodes, so a refusal below comes from what the case changed and not
    // from a bad starting value.
    ASSERT_TRUE(ZUDReaderDefaults::dearchiveCardReaderWithData(good));
    struct Case {
        const char* name;
        Json stored;
        const char* line;
    };
    const char* const notArchive =
        "ZUDReaderDefaults: Ignoring the saved card reader: it is not a card reader archive.";
    const char* const doesNotDecode =
        "ZUDReaderDefaults: Ignoring the saved card reader: its record does not decode.";
    // The cases go from the outside in: the shape of the wrapper, then its version, then the
    // record. The versions 2 and 0 carry the good root and are still refused, so the version is
    // judged apart from the content. In the last case reader_type is the text "2" where the good
    // record has the number 2.
    const Case cases[] = {
        {"text", "YnBsaXN0MDDUAQIDBAUGBwo=", notArchive},
        {"no version", {{"root", good["root"]}}, notArchive},
        {"version as text", {{"version", "1"}, {"root", good["root"]}}, notArchive},
        {"no root", {{"version", 1}}, notArchive},
        {"newer version",
         {{"version", 2}, {"root", good["root"]}},
         "ZUDReaderDefaults: Ignoring the saved card reader: its version 2 is not one this build "
         "reads."},
        {"version 0",
         {{"version", 0}, {"root", good["root"]}},
         "ZUDReaderDefaults: Ignoring the saved card reader: its version 0 is not one this build "
         "reads."},
        {"wrong class",
         {{"version", 1}, {"root", {{"class", "NSDictionary"}, {"serial_number", "SN-31"}}}},
         doesNotDecode},
        {"wrong kind",
         {{"version", 1}, {"root", {{"class", "ZUDCardReader"}, {"reader_type", "2"}}}},
         doesNotDecode},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, because the comparison below wants exactly one line and not
        // merely the right one among others.
        logged().clear();
        store_.setObject(c.stored, "ZUDReaderDefaultsDataKey-M422");
        EXPECT_EQ(ZUDReaderDefaults::savedCardReaderForMerchantCode(store_, "M42", 2), nullptr);
        EXPECT_EQ(logged(), std::vector<std::string>{c.line});
    }
    // Having no stored value is the normal state before the first save, so it gives null without a
    // log line.
    logged().clear();
    EXPECT_EQ(ZUDReaderDefaults::dearchiveCardReaderWithData(std::nullopt), nullptr);
    EXPECT_TRUE(logged().empty());
}

TEST_F(ReaderDefaults, LegacyEntriesMoveToTheCurrentKey) {
    struct Case {
        const char* name;
        Json connectionType;
        std::optional<Json> bluetoothReader;
        int64_t transport;
        std::optional<std::string> uuid;
    };
    // Just the audio text leads to an audio transport; the unknown text "anything" is taken as
    // Bluetooth. The reader's UUID may come from a dictionary or be the whole value. A value that
    // is neither, such as 7, loses the UUID but keeps the Bluetooth transport.
    const Case cases[] = {
        {"audio", "ZUDReaderManagerConnectionTypeAudio", std::nullopt, KLVTransportTypeAudioSonavex,
         std::nullopt},
        {"Bluetooth, saved dictionary", "ZUDReaderManagerConnectionTypeBluetooth",
         Json{{"uuid", "LEGACY-1"}, {"name", "DEZ+ 0031"}, {"rssi", -60}},
         KLVTransportTypeBluetooth, "LEGACY-1"},
        {"Bluetooth, UUID text", "ZUDReaderManagerConnectionTypeBLE", Json("LEGACY-2"),
         KLVTransportTypeBluetooth, "LEGACY-2"},
        {"Bluetooth, unreadable reader", "anything", Json(7), KLVTransportTypeBluetooth,
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store_.setObject(c.connectionType, "ZUDReaderManagerConnectionType-M42");
        if (c.bluetoothReader) {
            store_.setObject(*c.bluetoothReader,
                             "ZUDReaderManagerConnectedBluetoothReaderUUIDKey-M42");
        }
        // Has to be asked before the record is loaded: loading removes the legacy entries, and the
        // point here is that they count as a saved connection on their own.
        ASSERT_TRUE(ZUDReaderDefaults::userHasSavedConnectionTypeForMerchantCode(store_, "M42", 9));
        auto reader = ZUDReaderDefaults::savedCardReaderForMerchantCode(store_, "M42", 9);
        ASSERT_TRUE(reader);
        EXPECT_EQ(reader->type(), ZUDReaderManagerReaderTypePinPlus);
        EXPECT_EQ(reader->firmwareIdentifier(), "dez+");
        ASSERT_TRUE(reader->readerConfiguration());
        EXPECT_EQ(reader->readerConfiguration()->transportType(), c.transport);
        const auto& bluetooth = reader->readerConfiguration()->bluetoothReader();
        // Turned into an optional so that a configuration without a Bluetooth reader compares
        // equal to a case that expects no UUID.
        EXPECT_EQ(bluetooth ? std::optional(bluetooth->peripheralIdentifier()) : std::nullopt,
                  c.uuid);

        // Both old entries must be gone from the file, and a second load, which can now use only
        // the converted record, must give the same configuration.
        Store reopened(file());
        EXPECT_FALSE(reopened.objectForKey("ZUDReaderManagerConnectionType-M42"));
        EXPECT_FALSE(reopened.objectForKey("ZUDReaderManagerConnectedBluetoothReaderUUIDKey-M42"));
        auto again = ZUDReaderDefaults::savedCardReaderForMerchantCode(reopened, "M42", 9);
        ASSERT_TRUE(again);
        EXPECT_EQ(again->readerConfiguration(), reader->readerConfiguration());
        // Otherwise the record converted here would still be stored under mask 9 when the next
        // case begins.
        ZUDReaderDefaults::resetSavedConnectionTypeForMerchantCode(store_, "M42", 9);
    }
}

TEST_F(ReaderDefaults, UnmaskedEntryMovesToTheMaskedKeyOnFirstLoad) {
    ZUDReaderDefaults::saveCardReader(store_, audioReader(), "M42", 0);
    // Loading with mask 0 leaves the entry where it is, since the key without a mask is then its
    // own key.
    auto unmasked = ZUDReaderDefaults::savedCardReaderForMerchantCode(store_, "M42", 0);
    ASSERT_TRUE(unmasked);
    EXPECT_TRUE(store_.objectForKey("ZUDReaderDefaultsDataKey-M42"));

    auto masked = ZUDReaderDefaults::savedCardReaderForMerchantCode(store_, "M42", 9);
    ASSERT_TRUE(masked);
    EXPECT_EQ(masked->serialNumber(), "SN-31");
    Store reopened(file());
    EXPECT_FALSE(reopened.objectForKey("ZUDReaderDefaultsDataKey-M42"));
    EXPECT_TRUE(reopened.objectForKey("ZUDReaderDefaultsDataKey-M429"));
    // The entry was moved and not copied: mask 9 asked first and got it, so mask 2 finds nothing.
    EXPECT_EQ(ZUDReaderDefaults::savedCardReaderForMerchantCode(reopened, "M42", 2), nullptr);
}

TEST_F(ReaderDefaults, SavedConnectionTypeAndReset) {
    struct Case {
        const char* name;
        const char* key;
        std::optional<std::string> merchant;
        unsigned long mask;
        bool saved;
    };
    // The stored "x" is no card reader archive, yet three cases answer true: the query looks for
    // the presence of a key and does not decode. A legacy Bluetooth reader without its connection
    // type does not count.
    const Case cases[] = {
        {"own mask", "ZUDReaderDefaultsDataKey-M429", "M42", 9, true},
        {"other mask", "ZUDReaderDefaultsDataKey-M422", "M42", 9, false},
        {"no mask", "ZUDReaderDefaultsDataKey-M42", "M42", 9, true},
        {"legacy", "ZUDReaderManagerConnectionType-M42", "M42", 9, true},
        {"legacy reader only", "ZUDReaderManagerConnectedBluetoothReaderUUIDKey-M42", "M42", 9,
         false},
        {"other merchant", "ZUDReaderDefaultsDataKey-M43", "M42", 9, false},
        {"no merchant", "ZUDReaderDefaultsDataKey-M429", std::nullopt, 9, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A file for each case, so that no key of an earlier case can answer for a later one.
        Store store(dir_ / (std::string(c.name) + ".json"));
        store.setObject("x", c.key);
        EXPECT_EQ(
            ZUDReaderDefaults::userHasSavedConnectionTypeForMerchantCode(store, c.merchant, c.mask),
            c.saved);
    }

    ZUDReaderDefaults::saveCardReader(store_, audioReader(), "M42", 9);
    ZUDReaderDefaults::saveCardReader(store_, audioReader(), "M42", 2);
    // Two masks of one merchant are saved, and resetting 9 must leave the record of 2 in the file.
    ZUDReaderDefaults::resetSavedConnectionTypeForMerchantCode(store_, "M42", 9);
    Store reopened(file());
    EXPECT_FALSE(ZUDReaderDefaults::userHasSavedConnectionTypeForMerchantCode(reopened, "M42", 9));
    EXPECT_TRUE(ZUDReaderDefaults::userHasSavedConnectionTypeForMerchantCode(reopened, "M42", 2));
}

} // namespace
} // namespace payment
