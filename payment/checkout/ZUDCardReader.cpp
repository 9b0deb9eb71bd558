/*
 * Builds a reader record from what an audio reader or a PIN device reports, and turns it into the
 * dictionary and texts given out about it. The two factories fill the fields; the PIN one also
 * passes through setReaderConfiguration, which picks the firmware identifier from the transport.
 * That identifier then steers the output: base firmware keys go out just for "air", and "dez+"
 * changes the form of the battery text. A record without a configuration is reported as attached
 * by audio.
 */
#include "payment/checkout/ZUDCardReader.h"

#include "payment/ReaderManager/PinPlusReader/KLVTransportType.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>

namespace payment {

namespace {

constexpr const char* kIdentifierPinPlus = "dez+";
constexpr const char* kIdentifierAir = "air";

// The size test comes first because the subtraction would wrap around for a text shorter than the
// ending.
bool endsWith(const std::string& text, const std::string& ending) {
    return text.size() >= ending.size() &&
           text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

// The audio reader's two hardware generations differ in their firmware's first digit.
std::optional<ZUDReaderManagerReaderType> audioReaderType(const std::string& identifier,
                                                          int firmwareVersion) {
    // The first decimal digit counts, not the magnitude: 15 and 1204 both give A, while 2100 gives
    // B, as does a negative number, whose text begins with a minus sign.
    if (endsWith(identifier, "SCR")) {
        char text[16];
        std::snprintf(text, sizeof text, "%i", firmwareVersion);
        return text[0] == '1' ? ZUDReaderManagerReaderTypeAudioSCR_A
                              : ZUDReaderManagerReaderTypeAudioSCR_B;
    }
    // The version plays no part for this ending.
    if (endsWith(identifier, "EMV")) {
        return ZUDReaderManagerReaderTypeAudioSCR_B;
    }
    return std::nullopt;
}

// The remainder is padded to three digits, so 2015 gives "2.015" and 1004 gives "1.004", not
// "1.4".
std::string thousandths(long version) {
    char text[48];
    std::snprintf(text, sizeof text, "%ld.%03ld", version / 1000, version % 1000);
    return text;
}

// The number's integer value, held within int's range: a reader's battery reading is outside
// input, and converting a value beyond that range would be undefined.
int integerValue(double number) {
    // Tested first because fmin and fmax ignore a NaN operand, so it would otherwise come out as
    // INT_MAX.
    if (std::isnan(number)) {
        return 0;
    }
    // Clamped first, then cut toward zero: 87.9 gives 87 and 1e12 gives 2147483647.
    return static_cast<int>(std::fmax(INT_MIN, std::fmin(INT_MAX, number)));
}

// Whole values become JSON integers, so 87.0 is written as 87. The bound lies below 2^53, where a
// double still holds whole numbers exactly and the cast to int64_t fits; infinity passes the first
// test but fails this one.
Json numberJson(double number) {
    if (number == std::trunc(number) && std::fabs(number) < 9.0e15) {
        return static_cast<int64_t>(number);
    }
    return number;
}

// Gives the shortest text that reads back as the same number, whatever the locale: 85.0 gives "85"
// and 85.5 gives "85.5". to_chars writes no terminating zero, hence the end pointer.
std::string plainDecimal(double number) {
    char text[64];
    auto written = std::to_chars(text, text + sizeof text, number);
    return std::string(text, written.ptr);
}

} // namespace

std::shared_ptr<ZUDCardReader> ZUDCardReader::cardReaderWithDeviceInfo(const ASCDeviceInfo& info) {
    if (!info.ident || info.ident->empty()) {
        return nullptr;
    }
    auto type = audioReaderType(*info.ident, info.firmwareVersion);
    if (!type) {
        return nullptr;
    }
    auto reader = std::make_shared<ZUDCardReader>();
    reader->firmwareIdentifier_ = info.ident;
    reader->firmwareVersion_ = info.firmwareVersion;
    reader->formattedFirmwareVersion_ = thousandths(info.firmwareVersion);
    reader->type_ = *type;
    reader->serialNumber_ = info.serialNumber;
    // The capacity is scaled from a fraction to percent, 0.87 giving 87. Zero, negative, NaN and
    // infinite values leave the level empty, which reads as unknown rather than as an empty
    // battery.
    if (info.batteryCapacity > 0 && std::isfinite(info.batteryCapacity)) {
        reader->batteryLevel_ = std::round(static_cast<double>(info.batteryCapacity) * 100);
    }
    return reader;
}

// Always returns a reader: without device info the versions stay 0 and the serial number, version
// texts and battery level stay empty.
std::shared_ptr<ZUDCardReader> ZUDCardReader::cardReaderPinPlusWithDeviceInfo(
    const std::shared_ptr<KLVCommandPayloadResponseGetDeviceInfo>& info,
    std::optional<KLVPinPlusReaderConfiguration> configuration) {
    auto reader = std::make_shared<ZUDCardReader>();
    reader->firmwareIdentifier_ = kIdentifierPinPlus;
    reader->type_ = ZUDReaderManagerReaderTypePinPlus;
    // Must follow the default identifier set above, since it may replace "dez+" with "air";
    // without a configuration the default stands.
    reader->setReaderConfiguration(std::move(configuration));
    if (info) {
        if (auto battery = info->batteryState()) {
            reader->batteryLevel_ = *battery;
        }
        reader->firmwareVersion_ = info->svppSwInteger();
        reader->formattedFirmwareVersion_ = info->svppSw();
        reader->baseFirmwareVersion_ = info->baseSwInteger();
        reader->formattedBaseFirmwareVersion_ = info->baseSw();
        reader->serialNumber_ = info->terminalSerialNumber();
    }
    return reader;
}

// Changes the identifier just for the two Bluetooth transports. With no configuration or another
// transport the earlier identifier stays, and type_ is not touched in any case.
void ZUDCardReader::setReaderConfiguration(
    std::optional<KLVPinPlusReaderConfiguration> configuration) {
    readerConfiguration_ = std::move(configuration);
    if (!readerConfiguration_) {
        return;
    }
    if (readerConfiguration_->transportType() == KLVTransportTypeBluetoothClassic) {
        firmwareIdentifier_ = kIdentifierAir;
        return;
    }
    if (readerConfiguration_->transportType() != KLVTransportTypeBluetooth) {
        return;
    }
    // A configuration without a saved reader counts as one whose type is not yet known.
    const auto& bluetoothReader = readerConfiguration_->bluetoothReader();
    switch (bluetoothReader ? bluetoothReader->readerType() : KLVBluetoothReaderTypeUnknown) {
    case KLVBluetoothReaderTypeUnknown:
    case KLVBluetoothReaderTypePinPlus:
        firmwareIdentifier_ = kIdentifierPinPlus;
        break;
    case KLVBluetoothReaderTypeAir:
    case KLVBluetoothReaderTypeAirLite:
        firmwareIdentifier_ = kIdentifierAir;
        break;
    }
}

Json ZUDCardReader::dictionaryRepresentation() const {
    Json dictionary = Json::object();
    // The level is cut to an integer before the test, so 0.9 is left out and 1.0 is sent. Infinity
    // and NaN have no JSON form and are left out too.
    if (batteryLevel_ && std::isfinite(*batteryLevel_) && integerValue(*batteryLevel_) >= 1) {
        dictionary["battery_level"] = numberJson(*batteryLevel_);
    }
    if (firmwareIdentifier_ == kIdentifierAir) {
        if (formattedBaseFirmwareVersion_) {
            dictionary["basefirmware_vsn"] = *formattedBaseFirmwareVersion_;
        }
        if (baseFirmwareVersion_ >= 1) {
            dictionary["basefirmware_vsn_int"] = baseFirmwareVersion_;
        }
    }
    if (firmwareIdentifier_) {
        dictionary["firmware_identifier"] = *firmwareIdentifier_;
    }
    if (formattedFirmwareVersion_) {
        dictionary["firmware_vsn"] = *formattedFirmwareVersion_;
    }
    // Written even when 0, unlike the base version, so the key is present in every dictionary.
    dictionary["firmware_vsn_int"] = firmwareVersion_;
    if (serialNumber_) {
        dictionary["serial_number"] = *serialNumber_;
    }
    dictionary["connection_type"] = connectionType();
    return dictionary;
}

std::string ZUDCardReader::connectionType() const {
    if (!readerConfiguration_) {
        return "audio";
    }
    // The name comes from the configuration's own dictionary, so both forms spell the transport
    // alike; a missing or non-text entry gives "unknown".
    Json configuration = readerConfiguration_->dictionaryRepresentation();
    auto transport = configuration.find(kKLVPinPlusReaderConfigurationKeyTransportType);
    if (transport == configuration.end() || !transport->is_string()) {
        return "unknown";
    }
    return transport->get<std::string>();
}

// A level of 85.5 reads "85.5" for "dez+" and "85%" for other identifiers or none.
std::optional<std::string> ZUDCardReader::formattedBatteryLevel() const {
    if (!batteryLevel_) {
        return std::nullopt;
    }
    if (firmwareIdentifier_ == kIdentifierPinPlus) {
        return plainDecimal(*batteryLevel_);
    }
    return std::to_string(integerValue(*batteryLevel_)) + "%";
}

std::string ZUDCardReader::description() const {
    return dictionaryRepresentation().dump() +
           " config: " + (readerConfiguration_ ? readerConfiguration_->description() : "(null)");
}

} // namespace payment
