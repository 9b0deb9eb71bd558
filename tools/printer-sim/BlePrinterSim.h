#pragma once

#include "platform/bluetooth/SimulatedRadio.h"
#include "platform/foundation/Bytes.h"
#include "tools/printer-sim/PrinterSim.h"
#include "tools/printer-sim/ReceiptImage.h"

#include <array>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace printersim {

struct BlePrinterConfig {
    std::string identifier = "ble-printer";
    std::optional<std::string> name = "SM-L200-0203";
    std::array<uint8_t, 6> mac{0x8C, 0xDE, 0x52, 0x01, 0x02, 0x03};
    std::string model = "SM-L200";
    std::string firmware = "SM-L200 Ver1.0";
    // The payload of one notification: longer replies are notified in pieces.
    size_t notificationLength = 20;
};

// How the printer misbehaves on its Bluetooth LE link.
struct BleMisbehaviour {
    bool refuseWrites = false;
    bool withholdAcknowledgements = false;
    bool silent = false;       // reads everything, answers nothing
    size_t dropAfterBytes = 0; // leaves the air once this many bytes arrived (0: never)
    bool completionWithoutStatus = false;
};

// A portable printer of the maker on the simulated radio: it advertises the maker's data with its
// MAC address and model, offers the printer service with its output and input characteristics,
// acknowledges every write, decodes what it receives with the network printer's decoder and
// notifies status, completion and firmware replies.
class BlePrinterSim {
public:
    BlePrinterSim(platform::bluetooth::SimulatedRadio& radio, BlePrinterConfig config = {});
    // The peripheral stays in the radio, silent and answering no more writes.
    ~BlePrinterSim();
    BlePrinterSim(const BlePrinterSim&) = delete;
    BlePrinterSim& operator=(const BlePrinterSim&) = delete;

    platform::bluetooth::SimulatedPeripheral& peripheral() { return *peripheral_; }
    const BlePrinterConfig& config() const { return config_; }

    void setConditions(const PrinterConditions& conditions);
    void setMisbehaviour(const BleMisbehaviour& misbehaviour);
    // Every byte written to the output characteristic, and the size of each write.
    platform::Bytes received() const;
    std::vector<size_t> writeSizes() const;
    ReceiptImage receipt() const;
    int checkedBlocks() const;
    int statusRequests() const;

    // The manufacturer data a printer with this MAC address and model advertises.
    static platform::Bytes manufacturerData(const std::array<uint8_t, 6>& mac,
                                            const std::string& model);

private:
    platform::bluetooth::SimulatedPeripheral::WriteReply written(const platform::Bytes& value);
    platform::Bytes decode();
    void notify(const platform::Bytes& reply);

    BlePrinterConfig config_;
    std::shared_ptr<platform::bluetooth::SimulatedPeripheral> peripheral_;
    mutable std::mutex mutex_;
    PrinterConditions conditions_;
    BleMisbehaviour misbehaviour_;
    platform::Bytes received_;
    platform::Bytes inbox_;
    std::vector<size_t> writeSizes_;
    ReceiptImage receipt_;
    int checkedBlocks_ = 0;
    int statusRequests_ = 0;
};

} // namespace printersim
