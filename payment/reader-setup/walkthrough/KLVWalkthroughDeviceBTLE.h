#pragma once

#include "payment/ReaderManager/PinPlusReader/transports/bluetooth/KLVBluetoothReader.h"
#include "payment/reader-setup/walkthrough/KLVWalkthroughDeviceProvider.h"

#include <memory>

namespace payment {

// A Bluetooth LE reader found by a scan.
class KLVWalkthroughDeviceBTLE final : public KLVWalkthroughDeviceProviderDevice {
public:
    // Longest advertised name passed on, in characters: the name is outside input.
    static constexpr size_t kMaxNameLength = 64;

    explicit KLVWalkthroughDeviceBTLE(std::shared_ptr<KLVBluetoothReader> reader);

    const std::shared_ptr<KLVBluetoothReader>& reader() const { return reader_; }
    unsigned type() const override;
    std::string deviceName() const override;
    std::string printedDeviceIdentifier() const override;

private:
    std::shared_ptr<KLVBluetoothReader> reader_;
};

// An advertised name made safe to show: control characters dropped, invalid UTF-8 replaced,
// at most `limit` characters.
std::string KLVPlainDeviceName(const std::string& name, size_t limit);

} // namespace payment
