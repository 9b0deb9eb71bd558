/*
 * Presents the simulated reader as a Bluetooth peripheral, in one of four kinds that differ in
 * services, pairing value and framing. A write from the central enters through `written`, which
 * sends data to the reader and pairing values to the wake check, and the reader's answers go back
 * as notifications through `transmit`. The Air kind exchanges plain messages, while the others
 * encode them and may split them over several notifications. `mutex_` guards the decoder, the
 * record of wake writes and the drop countdown.
 */
#include "tools/dez-reader-sim/DezBleReader.h"

#include "payment/ReaderManager/PinPlusReader/CRC16.h"
#include "payment/ReaderManager/PinPlusReader/transports/bluetooth/KLVBluetoothServices.h"

#include <algorithm>

namespace dezsim {

using platform::Bytes;
using namespace platform::bluetooth;
namespace ble = payment::klvble;

DezBleReader::DezBleReader(SimulatedRadio& radio, DezBleConfig config)
    : config_(std::move(config)),
      peripheral_(radio.addPeripheral(config_.identifier, config_.name)) {
    // Outside the Air kind one characteristic carries both directions, so it needs the write
    // properties and notify together.
    const uint32_t data = Write | WriteWithoutResponse | Notify;
    switch (config_.kind) {
    case DezBleKind::Base:
        peripheral_->addService(ble::kServicePinPlus, {{ble::kPinPlusData, data}});
        break;
    case DezBleKind::CSR:
    case DezBleKind::Lite:
        peripheral_->addService(config_.kind == DezBleKind::CSR ? ble::kServiceWakeOnBTv2
                                                                : ble::kServicePinPlusLite,
                                {{ble::kPinPlusCSRData, data},
                                 {ble::kPinPlusWake, Write},
                                 {ble::kPinPlusState, Read | Notify}});
        break;
    case DezBleKind::Air:
        // The power state comes first: the simulated radio answers the pairing write at once,
        // and its power-on must find notifications already on.
        peripheral_->addService(ble::kServiceAir,
                                {{ble::kAirPowerState, Read | Notify},
                                 {ble::kAirConnect, Write},
                                 {ble::kAirDataRead, Read | Notify},
                                 {ble::kAirDataWrite, Write | WriteWithoutResponse},
                                 {ble::kAirBootMode, Read}});
        // What the first read of a bonded link finds.
        peripheral_->setValue(ble::kAirDataRead, {0x01});
        break;
    }
    // The Base kind offers no characteristic for waking, so a Base reader that started asleep
    // could not be woken over the air.
    bool asleep = config_.startsAsleep && config_.kind != DezBleKind::Base;
    reader_.setAsleep(asleep);
    setPowerState(asleep ? kAsleep : kPoweredOn);
    peripheral_->setAdvertisedServices({serviceUUID()});
    peripheral_->setRssi(config_.rssi);
    peripheral_->setWriteHandler(
        [this](const std::string& uuid, const Bytes& value) { return written(uuid, value); });
    // Advertising starts last, so a central that finds the reader also finds its services, power
    // state and write handler in place.
    peripheral_->setAdvertising(true);
}

DezBleReader::~DezBleReader() {
    peripheral_->setAdvertising(false);
    // The handler captures `this`, so it is taken off before the object goes.
    peripheral_->setWriteHandler({});
}

std::string DezBleReader::serviceUUID() const {
    switch (config_.kind) {
    case DezBleKind::Base:
        return ble::kServicePinPlus;
    case DezBleKind::CSR:
        return ble::kServiceWakeOnBTv2;
    case DezBleKind::Lite:
        return ble::kServicePinPlusLite;
    case DezBleKind::Air:
        break;
    }
    return ble::kServiceAir;
}

std::string DezBleReader::dataWriteUUID() const {
    if (isAir()) {
        return ble::kAirDataWrite;
    }
    return config_.kind == DezBleKind::Base ? ble::kPinPlusData : ble::kPinPlusCSRData;
}

std::string DezBleReader::dataNotifyUUID() const {
    return isAir() ? std::string(ble::kAirDataRead) : dataWriteUUID();
}

// The value that wakes this reader: the bytes of its name for Air, otherwise the CRC16 of the name
// with the low byte first. A CRC of 0x1234 gives 0x34, 0x12.
Bytes DezBleReader::pairingValue() const {
    Bytes name(config_.name.begin(), config_.name.end());
    if (isAir()) {
        return name;
    }
    uint16_t crc = payment::calculateCRC16(name);
    return {static_cast<uint8_t>(crc & 0xFF), static_cast<uint8_t>(crc >> 8)};
}

std::vector<Bytes> DezBleReader::wakeWrites() const {
    std::lock_guard lock(mutex_);
    return wakeWrites_;
}

void DezBleReader::sendUnsolicited(uint8_t messageID) {
    transmit(reader_.unsolicited(messageID));
}

// Counts data writes only, and the write that reaches the count is itself lost. Zero or less turns
// the drop off.
void DezBleReader::dropAfterWrites(int writes) {
    std::lock_guard lock(mutex_);
    dropAfterWrites_ = writes;
}

// Runs on the central's side of the air, before the write is answered.
SimulatedPeripheral::WriteReply DezBleReader::written(const std::string& uuid, const Bytes& value) {
    // The UUID alone decides the path. A write to any other characteristic is acknowledged and has
    // no effect.
    if (sameUuid(uuid, dataWriteUUID())) {
        dataWritten(value);
    } else if (sameUuid(uuid, ble::kPinPlusWake) || sameUuid(uuid, ble::kAirConnect)) {
        pairingWritten(value);
    }
    return SimulatedPeripheral::WriteReply::Acknowledge;
}

void DezBleReader::dataWritten(const Bytes& value) {
    bool drop = false;
    {
        std::lock_guard lock(mutex_);
        // With a count of 2 the first write leaves 1 and passes, and the second reaches 0 and
        // drops the link. The count then stays at 0, so the drop happens once.
        drop = dropAfterWrites_ > 0 && --dropAfterWrites_ == 0;
    }
    if (drop) {
        peripheral_->setInRange(false);
        reader_.linkClosed();
        return;
    }
    if (isAir()) {
        // An Air write is handed on whole as one message, without going through the decoder.
        transmit(reader_.receive(value));
        return;
    }
    // One write may complete no message, one or several. They are collected under the lock and
    // handled after it is released, because a notification can bring the central's next write back
    // into `written`, which takes the same lock.
    std::vector<Bytes> messages;
    {
        std::lock_guard lock(mutex_);
        decoder_.processInputData(value,
                                  [&](const Bytes& message) { messages.push_back(message); });
    }
    for (const auto& message : messages) {
        transmit(reader_.receive(message));
    }
}

// A wrong value leaves the reader as it is: the value selects the reader's protocol, it does
// not admit anyone.
void DezBleReader::pairingWritten(const Bytes& value) {
    {
        std::lock_guard lock(mutex_);
        // Every value is recorded, including wrong ones and those sent to a reader that is already
        // awake.
        wakeWrites_.push_back(value);
    }
    if (value == pairingValue() && reader_.isAsleep()) {
        // The reader wakes before the state is announced, so a central that reacts to the
        // notification at once finds it awake.
        reader_.wake();
        setPowerState(kPoweredOn);
    }
}

void DezBleReader::transmit(const std::vector<Transmission>& out) {
    for (const auto& t : out) {
        Bytes bytes = isAir() ? t.bytes : payment::dataByEncodingData(t.bytes);
        if (isAir()) {
            peripheral_->notify(dataNotifyUUID(), bytes);
            continue;
        }
        // Cuts the encoded message into notifications in order, the last one taking what is left:
        // 45 bytes at a length of 20 go out as 20, 20 and 5. The length must be above zero, since
        // the offset advances by it.
        for (size_t offset = 0; offset < bytes.size(); offset += config_.notificationLength) {
            auto end = std::min(bytes.size(), offset + config_.notificationLength);
            peripheral_->notify(dataNotifyUUID(),
                                Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                                      bytes.begin() + static_cast<std::ptrdiff_t>(end)));
        }
    }
}

void DezBleReader::setPowerState(uint8_t state) {
    if (config_.kind == DezBleKind::Base) {
        return;
    }
    const char* uuid = isAir() ? ble::kAirPowerState : ble::kPinPlusState;
    Bytes value = {state, 0x00, 0x00, 0x00};
    // The value is stored before the notification goes out, so a read made in response to it
    // returns the new state.
    peripheral_->setValue(uuid, value);
    peripheral_->notify(uuid, value);
}

} // namespace dezsim
