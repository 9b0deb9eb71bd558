/*
 * Simulates a receipt printer as a Bluetooth LE peripheral. Bytes written to the output
 * characteristic gather in an inbox, from which whole commands are decoded; these are drawn on the
 * receipt, counted or answered, and the answers leave as notifications on the input
 * characteristic. The conditions and misbehaviour can be changed while writes arrive, so they, the
 * inbox and the records are guarded by one mutex.
 */
#include "tools/printer-sim/BlePrinterSim.h"

#include "printer-port/BLEAdvertisement.h"
#include "tools/printer-sim/CommandDecoder.h"
#include "tools/printer-sim/OnyxReplies.h"

#include <algorithm>

namespace printersim {

using platform::Bytes;
using namespace platform::bluetooth;

namespace {
const Bytes kCompletion = {0x1B, 0x1D, 0x03, 0x01, 0x00, 0x00, 0x01, 0x00};
} // namespace

// The address fills bytes 2 to 7, byte 8 stays zero and the model starts at byte 9 without a
// terminator, so a model of 5 characters gives 14 bytes.
Bytes BlePrinterSim::manufacturerData(const std::array<uint8_t, 6>& mac, const std::string& model) {
    Bytes data(9 + model.size(), 0x00);
    data[0] = 0xB0;
    data[1] = 0x01;
    std::copy(mac.begin(), mac.end(), data.begin() + 2);
    std::copy(model.begin(), model.end(), data.begin() + 9);
    return data;
}

// The peripheral is made from config_, because the parameter has already been moved from; config_
// must therefore be declared before peripheral_ in the class.
BlePrinterSim::BlePrinterSim(SimulatedRadio& radio, BlePrinterConfig config)
    : config_(std::move(config)),
      peripheral_(radio.addPeripheral(config_.identifier, config_.name)) {
    using printerport::kBLEInputCharacteristic;
    using printerport::kBLEOutputCharacteristic;
    peripheral_->addService(printerport::kBLEPrinterService,
                            {{kBLEOutputCharacteristic, Write | WriteWithoutResponse},
                             {kBLEInputCharacteristic, Notify}});
    peripheral_->setManufacturerData(manufacturerData(config_.mac, config_.model));
    peripheral_->setMaximumWriteLength(512);
    peripheral_->setWriteHandler([this](const std::string& uuid, const Bytes& value) {
        return sameUuid(uuid, kBLEOutputCharacteristic) ? written(value)
                                                        : SimulatedPeripheral::WriteReply::Refuse;
    });
    // Advertising starts last, when the services and the write handler are ready for a central
    // that connects at once.
    peripheral_->setAdvertising(true);
}

BlePrinterSim::~BlePrinterSim() {
    peripheral_->setAdvertising(false);
    // The handler captures this object, so it is removed in case the peripheral lives on in the
    // radio.
    peripheral_->setWriteHandler({});
}

void BlePrinterSim::setConditions(const PrinterConditions& conditions) {
    std::lock_guard lock(mutex_);
    conditions_ = conditions;
}

void BlePrinterSim::setMisbehaviour(const BleMisbehaviour& misbehaviour) {
    std::lock_guard lock(mutex_);
    misbehaviour_ = misbehaviour;
}

// Runs on the central's side of the air, before the write is answered: replies notified here
// reach the central ahead of the acknowledgement, as a printer answering at once would.
SimulatedPeripheral::WriteReply BlePrinterSim::written(const Bytes& value) {
    // The replies and a copy of the misbehaviour are taken under the lock but used after its
    // release, so a central that reacts to a notification by calling this object does not
    // deadlock.
    Bytes replies;
    bool drop = false;
    BleMisbehaviour m;
    {
        std::lock_guard lock(mutex_);
        m = misbehaviour_;
        // A refused write leaves no trace in the received bytes, the write sizes or the inbox.
        if (m.refuseWrites) {
            return SimulatedPeripheral::WriteReply::Refuse;
        }
        received_.insert(received_.end(), value.begin(), value.end());
        inbox_.insert(inbox_.end(), value.begin(), value.end());
        writeSizes_.push_back(value.size());
        replies = decode();
        // Zero turns the drop off. The limit counts all bytes so far: with 100 and two writes of
        // 60, the second reaches 120 and is still recorded and decoded, but its replies are lost.
        drop = m.dropAfterBytes != 0 && received_.size() >= m.dropAfterBytes;
    }
    if (drop) {
        peripheral_->setInRange(false);
    } else if (!m.silent) {
        notify(replies);
    }
    return m.withholdAcknowledgements ? SimulatedPeripheral::WriteReply::Withhold
                                      : SimulatedPeripheral::WriteReply::Acknowledge;
}

// Call this with the mutex held. A command may be split over several writes: decoding stops at the
// first one that is not complete, and its bytes wait in the inbox for the next write.
Bytes BlePrinterSim::decode() {
    Bytes replies;
    auto reply = [&](const Bytes& bytes) {
        replies.insert(replies.end(), bytes.begin(), bytes.end());
    };
    size_t used = 0;
    Command command;
    while (decodeCommand(inbox_.data() + used, inbox_.size() - used, false, command) ==
           Decode::Complete) {
        // The length is added before the command is looked at, so that drawn commands, which skip
        // the switch, are consumed as well.
        used += command.length;
        if (receipt_.draw(command)) {
            continue;
        }
        switch (command.kind) {
        case Command::OnyxStatusRequest:
            ++statusRequests_;
            reply(onyxStatusBytes(conditions_, 0, false));
            break;
        case Command::JobControl:
            // Value 2 is only counted; value 1 is answered with the completion and, unless the
            // misbehaviour leaves it out, the status right after it.
            if (command.value == 2) {
                ++checkedBlocks_;
            } else if (command.value == 1) {
                reply(kCompletion);
                if (!misbehaviour_.completionWithoutStatus) {
                    reply(onyxStatusBytes(conditions_, 0, false));
                }
            }
            break;
        case Command::FirmwareQuery:
            reply(textReply({0x1B, 0x23, 0x2A, 0x2C}, config_.firmware, {0x0A, 0x00}));
            break;
        default:
            break;
        }
    }
    inbox_.erase(inbox_.begin(), inbox_.begin() + long(used));
    return replies;
}

// Splits the reply into notifications of at most notificationLength bytes: 45 bytes at a length of
// 20 go out as 20, 20 and 5. An empty reply sends nothing. The length must be above zero, or the
// loop would not advance.
void BlePrinterSim::notify(const Bytes& reply) {
    for (size_t at = 0; at < reply.size(); at += config_.notificationLength) {
        size_t n = std::min(config_.notificationLength, reply.size() - at);
        peripheral_->notify(printerport::kBLEInputCharacteristic,
                            Bytes(reply.begin() + long(at), reply.begin() + long(at + n)));
    }
}

// This getter and those below return copies taken under the lock, so a caller can examine them
// while writes go on.
Bytes BlePrinterSim::received() const {
    std::lock_guard lock(mutex_);
    return received_;
}

std::vector<size_t> BlePrinterSim::writeSizes() const {
    std::lock_guard lock(mutex_);
    return writeSizes_;
}

ReceiptImage BlePrinterSim::receipt() const {
    std::lock_guard lock(mutex_);
    return receipt_;
}

int BlePrinterSim::checkedBlocks() const {
    std::lock_guard lock(mutex_);
    return checkedBlocks_;
}

int BlePrinterSim::statusRequests() const {
    std::lock_guard lock(mutex_);
    return statusRequests_;
}

} // namespace printersim
