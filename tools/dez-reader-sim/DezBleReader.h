#pragma once

#include "payment/ReaderManager/PinPlusReader/transports/bluetooth/KLVBluetoothByteStuffing.h"
#include "platform/bluetooth/SimulatedRadio.h"
#include "tools/dez-reader-sim/DezReader.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace dezsim {

// The Bluetooth LE generations of the reader.
enum class DezBleKind {
    Base, // the first service: no wake, every write acknowledged
    CSR,  // wakes on its pairing value and reports its power state
    Lite, // as CSR, and its data notifications wait until it is awake
    Air,  // unstuffed frames, a connect characteristic and a bond check by reading
};

struct DezBleConfig {
    std::string identifier = "dez-reader";
    std::string name = "DEZ+ 521004217";
    DezBleKind kind = DezBleKind::CSR;
    int rssi = -55;
    // A reader that can be woken starts asleep and wakes when it is sent its pairing value.
    bool startsAsleep = true;
    // Notifications carry at most this many bytes.
    size_t notificationLength = 20;
};

// The simulated reader as a Bluetooth LE peripheral of one generation on the simulated radio:
// its service, characteristics and power state values, its pairing check, and the reader's link
// (DezReader) behind the data characteristics.
class DezBleReader {
public:
    DezBleReader(platform::bluetooth::SimulatedRadio& radio, DezBleConfig config = {});
    ~DezBleReader();
    DezBleReader(const DezBleReader&) = delete;
    DezBleReader& operator=(const DezBleReader&) = delete;

    platform::bluetooth::SimulatedPeripheral& peripheral() { return *peripheral_; }
    DezReader& reader() { return reader_; }
    const DezBleConfig& config() const { return config_; }

    // The service the reader offers, and its data characteristics.
    std::string serviceUUID() const;
    std::string dataWriteUUID() const;
    std::string dataNotifyUUID() const;
    // The pairing value the reader accepts: its name's CRC-16 (low byte first), or the name.
    platform::Bytes pairingValue() const;
    // Each value written to its wake or Air connect characteristic, in order, whatever it held.
    std::vector<platform::Bytes> wakeWrites() const;
    // Unsolicited message or any frame from the reader.
    void sendUnsolicited(uint8_t messageID);
    // Leaves the air after this many more writes to its data characteristic (0: never).
    void dropAfterWrites(int writes);

    static constexpr uint8_t kPoweredOn = 0x31;
    static constexpr uint8_t kAsleep = 0x30;

private:
    platform::bluetooth::SimulatedPeripheral::WriteReply written(const std::string& uuid,
                                                                 const platform::Bytes& value);
    void dataWritten(const platform::Bytes& value);
    void pairingWritten(const platform::Bytes& value);
    void transmit(const std::vector<Transmission>& out);
    void setPowerState(uint8_t state);
    bool isAir() const { return config_.kind == DezBleKind::Air; }

    DezBleConfig config_;
    DezReader reader_;
    std::shared_ptr<platform::bluetooth::SimulatedPeripheral> peripheral_;
    mutable std::mutex mutex_;
    payment::KLVBluetoothMessageDecoder decoder_;
    std::vector<platform::Bytes> wakeWrites_;
    int dropAfterWrites_ = 0;
};

} // namespace dezsim
