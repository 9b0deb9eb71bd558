#pragma once

#include "payment/AudioReaderSDK/ASCDeviceInfo.h"
#include "payment/ReaderManager/PinPlusReader/KLVCommandPayloadResponseGetDeviceInfo.h"
#include "payment/ReaderManager/PinPlusReader/KLVPinPlusReaderConfiguration.h"
#include "payment/checkout/ZUDReaderManagerTypes.h"
#include "payment/model/Value.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace payment {

// One identified card reader: what it is, its firmware, serial number and battery, and for a
// PIN device how it is attached. Its dictionary form is the "reader" the back end and the
// gateway are told about; its archive form is what the reader defaults store.
class ZUDCardReader {
public:
    // None for a missing or empty identifier, or one ending in neither "SCR" nor "EMV".
    static std::shared_ptr<ZUDCardReader> cardReaderWithDeviceInfo(const ASCDeviceInfo& info);
    static std::shared_ptr<ZUDCardReader> cardReaderPinPlusWithDeviceInfo(
        const std::shared_ptr<KLVCommandPayloadResponseGetDeviceInfo>& info,
        std::optional<KLVPinPlusReaderConfiguration> configuration);

    // Also derives the firmware identifier from the configuration's transport.
    void setReaderConfiguration(std::optional<KLVPinPlusReaderConfiguration> configuration);
    const std::optional<KLVPinPlusReaderConfiguration>& readerConfiguration() const {
        return readerConfiguration_;
    }

    Json dictionaryRepresentation() const;
    std::optional<std::string> formattedBatteryLevel() const;
    std::string description() const;

    // The stored form (versioned, see ZUDCardReaderArchive); none when it cannot be read.
    Json encodeWithCoder() const;
    static std::shared_ptr<ZUDCardReader> initWithCoder(const Json& archive);

    const std::optional<std::string>& firmwareIdentifier() const { return firmwareIdentifier_; }
    void setFirmwareIdentifier(std::optional<std::string> v) { firmwareIdentifier_ = std::move(v); }
    int64_t firmwareVersion() const { return firmwareVersion_; }
    void setFirmwareVersion(int64_t v) { firmwareVersion_ = v; }
    int64_t baseFirmwareVersion() const { return baseFirmwareVersion_; }
    void setBaseFirmwareVersion(int64_t v) { baseFirmwareVersion_ = v; }
    const std::optional<std::string>& serialNumber() const { return serialNumber_; }
    void setSerialNumber(std::optional<std::string> v) { serialNumber_ = std::move(v); }
    ZUDReaderManagerReaderType type() const { return type_; }
    void setType(ZUDReaderManagerReaderType v) { type_ = v; }
    // Percent.
    const std::optional<double>& batteryLevel() const { return batteryLevel_; }
    void setBatteryLevel(std::optional<double> v) { batteryLevel_ = v; }
    const std::optional<std::string>& formattedFirmwareVersion() const {
        return formattedFirmwareVersion_;
    }
    void setFormattedFirmwareVersion(std::optional<std::string> v) {
        formattedFirmwareVersion_ = std::move(v);
    }
    const std::optional<std::string>& formattedBaseFirmwareVersion() const {
        return formattedBaseFirmwareVersion_;
    }
    void setFormattedBaseFirmwareVersion(std::optional<std::string> v) {
        formattedBaseFirmwareVersion_ = std::move(v);
    }
    // Held in memory only: neither stored nor sent.
    const std::shared_ptr<KLVBluetoothReader>& bluetoothReader() const { return bluetoothReader_; }
    void setBluetoothReader(std::shared_ptr<KLVBluetoothReader> v) {
        bluetoothReader_ = std::move(v);
    }

private:
    // The transport's name for the dictionary form.
    std::string connectionType() const;

    std::optional<KLVPinPlusReaderConfiguration> readerConfiguration_;
    std::optional<std::string> firmwareIdentifier_;
    int64_t firmwareVersion_ = 0;
    int64_t baseFirmwareVersion_ = 0;
    std::optional<std::string> serialNumber_;
    ZUDReaderManagerReaderType type_ = ZUDReaderManagerReaderTypeUnknown;
    std::optional<double> batteryLevel_;
    std::optional<std::string> formattedFirmwareVersion_;
    std::optional<std::string> formattedBaseFirmwareVersion_;
    std::shared_ptr<KLVBluetoothReader> bluetoothReader_;
};

} // namespace payment
