/*
 * Checks the reader records and the service helpers: how records are shared by identifier, what an
 * archive holds, and how kind, wake support, proximity, sort order and serial digits follow from
 * the values set on a record. Records from the factory functions are shared, so the tests using
 * them take identifiers of their own to stay apart. The other reader tests construct their records
 * directly and share nothing.
 */
#include "payment/ReaderManager/PinPlusReader/transports/bluetooth/KLVBluetoothReader.h"
#include "payment/ReaderManager/PinPlusReader/transports/bluetooth/KLVBluetoothServices.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace payment {
namespace {

namespace ble = klvble;

TEST(KLVBluetoothReader, OneRecordPerIdentifierAlsoWhenDecoded) {
    auto a = KLVBluetoothReader::bluetoothReaderWithPeripheralIdentifier("reader-one");
    EXPECT_EQ(a, KLVBluetoothReader::bluetoothReaderWithPeripheralIdentifier("reader-one"));
    KLVBluetoothReader::Archive archive = {{"uuid", "reader-one"}};
    // Decoding must answer the record already in use for that identifier, not a second one with a
    // state of its own. Asking twice shows that decoding itself does not replace the record.
    EXPECT_EQ(KLVBluetoothReader::initWithCoder(archive), a);
    EXPECT_EQ(KLVBluetoothReader::initWithCoder(archive), a);
    // Without an identifier there is nothing to share a record under, so a dictionary with no
    // "uuid" and an empty identifier both give null.
    EXPECT_EQ(KLVBluetoothReader::bluetoothReaderWithDict({}), nullptr);
    EXPECT_EQ(KLVBluetoothReader::bluetoothReaderWithPeripheralIdentifier(""), nullptr);
}

TEST(KLVBluetoothReader, ARestoredRecordKnowsItsKindWakeAndName) {
    auto original = KLVBluetoothReader::bluetoothReaderWithPeripheralIdentifier("reader-saved");
    original->setDesiredServiceIdentifier(ble::kServiceWakeOnBTv3);
    original->setCachedReaderName("DEZ+ 521004217");
    auto archive = original->encodeWithCoder();
    // The archive carries the service and the name beside the identifier; the dictionary form
    // checked below carries the identifier alone, although both values are set.
    EXPECT_EQ(archive, (KLVBluetoothReader::Archive{{"uuid", "reader-saved"},
                                                    {"service", ble::kServiceWakeOnBTv3},
                                                    {"name", "DEZ+ 521004217"}}));
    EXPECT_EQ(original->dictionaryRepresentation(),
              (KLVBluetoothReader::Archive{{"uuid", "reader-saved"}}));
    auto restored = KLVBluetoothReader::initWithCoder(archive);
    EXPECT_EQ(restored->readerType(), KLVBluetoothReaderTypePinPlus);
    EXPECT_EQ(restored->readerWake(), KLVBluetoothReaderWakeSupported);
    EXPECT_EQ(restored->peripheralName(), "DEZ+ 521004217");
    // The digits are the last three characters of the name: "DEZ+ 521004217" gives "217".
    EXPECT_EQ(restored->lastSerialNumberDigits(), "217");
}

TEST(KLVBluetoothReader, KindAndWakeComeFromTheMainService) {
    struct Case {
        std::optional<std::string> service;
        KLVBluetoothReaderType type;
        KLVBluetoothReaderWake wake;
    };
    // Of the services listed, only kServicePinPlus stands for a reader without wake support. No
    // service at all leaves both answers unknown. The Air UUID is given in lower case, unlike the
    // constant, to show that case does not matter in the comparison.
    const Case cases[] = {
        {std::nullopt, KLVBluetoothReaderTypeUnknown, KLVBluetoothReaderWakeUnknown},
        {ble::kServicePinPlus, KLVBluetoothReaderTypePinPlus, KLVBluetoothReaderWakeUnsupported},
        {ble::kServiceWakeOnBT, KLVBluetoothReaderTypePinPlus, KLVBluetoothReaderWakeSupported},
        {ble::kServiceWakeOnBTv2, KLVBluetoothReaderTypePinPlus, KLVBluetoothReaderWakeSupported},
        {ble::kServicePinPlusLite, KLVBluetoothReaderTypePinPlus, KLVBluetoothReaderWakeSupported},
        {"d839fc3c-84dd-4c36-9126-187b07255127", KLVBluetoothReaderTypeAir,
         KLVBluetoothReaderWakeSupported},
        {ble::kServiceAirLite, KLVBluetoothReaderTypeAirLite, KLVBluetoothReaderWakeSupported},
    };
    // One record goes through all the cases, so each new service has to replace the kind and wake
    // support that the one before it gave.
    auto reader = KLVBluetoothReader::bluetoothReaderWithPeripheralIdentifier("reader-kinds");
    for (const auto& c : cases) {
        reader->setDesiredServiceIdentifier(c.service);
        EXPECT_EQ(reader->readerType(), c.type) << c.service.value_or("none");
        EXPECT_EQ(reader->readerWake(), c.wake) << c.service.value_or("none");
    }
}

TEST(KLVBluetoothReader, ProximityFollowsTheSignal) {
    struct Case {
        std::optional<int> rssi;
        KLVBluetoothReaderProximity proximity;
    };
    // The pairs sit on the borders: -59 is still near, -60 to -79 is medium, and -80 is already
    // far. A value of 127 and a missing value are both unknown, not very near.
    const Case cases[] = {{-60, KLVBluetoothReaderProximityMedium},
                          {-59, KLVBluetoothReaderProximityNear},
                          {-79, KLVBluetoothReaderProximityMedium},
                          {-80, KLVBluetoothReaderProximityFar},
                          {127, KLVBluetoothReaderProximityUnknown},
                          {std::nullopt, KLVBluetoothReaderProximityUnknown}};
    KLVBluetoothReader reader("reader-signal");
    for (const auto& c : cases) {
        // The reader is reused, so the unknown cases at the end also show that the proximity found
        // for -80 does not linger.
        reader.setDiscoveredRSSI(c.rssi);
        EXPECT_EQ(reader.readerProximity(), c.proximity) << c.rssi.value_or(0);
    }
}

TEST(KLVBluetoothReader, SortingPutsTheStrongestFirstAndUnknownLast) {
    auto weak = std::make_shared<KLVBluetoothReader>("weak");
    auto unknown = std::make_shared<KLVBluetoothReader>("unknown");
    auto strong = std::make_shared<KLVBluetoothReader>("strong");
    weak->setDiscoveredRSSI(-70);
    // As a plain number 127 is larger than -50, so sorting by the bare value would put this reader
    // first instead of last.
    unknown->setDiscoveredRSSI(127);
    strong->setDiscoveredRSSI(-50);
    std::vector<std::shared_ptr<KLVBluetoothReader>> readers = {weak, unknown, strong};
    // compare answers below zero when its object goes before the other, which is turned here into
    // the strict "less than" that the sort requires.
    std::stable_sort(readers.begin(), readers.end(),
                     [](const auto& a, const auto& b) { return a->compare(*b) < 0; });
    EXPECT_EQ(readers, (std::vector<std::shared_ptr<KLVBluetoothReader>>{strong, weak, unknown}));
}

TEST(KLVBluetoothReader, ShortNamesHaveNoSerialDigits) {
    KLVBluetoothReader reader("reader-short");
    // Two characters are too few for three digits, so a placeholder of the same length is expected
    // rather than "AB".
    reader.setCachedReaderName("AB");
    EXPECT_EQ(reader.lastSerialNumberDigits(), "???");
}

TEST(KLVBluetoothServices, ScanFiltersFollowTheMask) {
    EXPECT_EQ(serviceUUIDsForScanMask(0), std::vector<std::string>{});
    // The order of the result is checked too: it is the fixed order of the families in the
    // function, not that of the bits as the caller writes them.
    EXPECT_EQ(serviceUUIDsForScanMask(2 | 8),
              (std::vector<std::string>{ble::kServiceAir, ble::kServiceAirLite}));
    EXPECT_EQ(serviceUUIDsForScanMask(4),
              (std::vector<std::string>{ble::kServicePinPlus, ble::kServiceWakeOnBT,
                                        ble::kServiceWakeOnBTv2, ble::kServiceWakeOnBTv3,
                                        ble::kServicePinPlusLite}));
}

TEST(KLVBluetoothServices, PoweredOnStateValues) {
    EXPECT_TRUE(isStateCharacteristicPoweredOn({0x31, 0x00, 0x00, 0x00}));
    // The 0x07 lies beyond the four bytes that are read and must not change the answer.
    EXPECT_TRUE(isStateCharacteristicPoweredOn({0x34, 0x00, 0x00, 0x00, 0x07}));
    EXPECT_TRUE(isStateCharacteristicPoweredOn({0x31}));
    EXPECT_FALSE(isStateCharacteristicPoweredOn({0x30, 0x00, 0x00, 0x00}));
    // Here the extra bit is in the fourth byte, which does count, so a first byte of 0x31 is not
    // enough.
    EXPECT_FALSE(isStateCharacteristicPoweredOn({0x31, 0x00, 0x00, 0x01}));
    EXPECT_FALSE(isStateCharacteristicPoweredOn({}));
}

} // namespace
} // namespace payment
