#pragma once

#include "payment/ReaderManager/PinPlusReader/transports/bluetooth/KLVBluetoothReader.h"
#include "payment/model/Value.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace payment {

// The key of the transport's name in the dictionary form sent with the link-quality statistics.
inline constexpr const char* kKLVPinPlusReaderConfigurationKeyTransportType = "transportType";

// How the DEZ+ reader is attached, as the reader defaults keep it per merchant.
class KLVPinPlusReaderConfiguration {
public:
    bool hasFinishedSpeedNegotiation() const { return hasFinishedSpeedNegotiation_; }
    void setHasFinishedSpeedNegotiation(bool finished) { hasFinishedSpeedNegotiation_ = finished; }
    // Hz.
    float recvFrequency() const { return recvFrequency_; }
    void setRecvFrequency(float frequency) { recvFrequency_ = frequency; }
    // The paired Bluetooth LE reader: the process-wide record of its peripheral.
    const std::shared_ptr<KLVBluetoothReader>& bluetoothReader() const { return bluetoothReader_; }
    void setBluetoothReader(std::shared_ptr<KLVBluetoothReader> reader) {
        bluetoothReader_ = std::move(reader);
    }
    const std::optional<std::string>& bluetoothClassicSerialNumber() const {
        return bluetoothClassicSerialNumber_;
    }
    void setBluetoothClassicSerialNumber(std::optional<std::string> serialNumber) {
        bluetoothClassicSerialNumber_ = std::move(serialNumber);
    }
    int64_t transportType() const { return transportType_; }
    void setTransportType(int64_t transportType) { transportType_ = transportType; }
    // The Manchester modem sends at the hardware sample rate divided by this.
    int64_t sendDivider() const { return sendDivider_; }
    void setSendDivider(int64_t divider) { sendDivider_ = divider; }

    // The stored form: an object with the six keys, the reader under its own archive form;
    // missing values are left out.
    Json encodeWithCoder() const;
    // A missing key reads as zero or none; an archive that is not an object, or a key holding a
    // value of another kind, gives no configuration. A reader archive without an identifier
    // gives no reader.
    static std::optional<KLVPinPlusReaderConfiguration> initWithCoder(const Json& archive);

    // {"transportType": its name}, and for the Manchester modem also the negotiated line.
    Json dictionaryRepresentation() const;
    std::string description() const;

    bool operator==(const KLVPinPlusReaderConfiguration&) const = default;

private:
    bool hasFinishedSpeedNegotiation_ = false;
    float recvFrequency_ = 0;
    std::shared_ptr<KLVBluetoothReader> bluetoothReader_;
    std::optional<std::string> bluetoothClassicSerialNumber_;
    int64_t transportType_ = 0;
    int64_t sendDivider_ = 0;
};

} // namespace payment
