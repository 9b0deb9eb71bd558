/*
 * Declares a backend that joins a central to the simulated radio. Calls from the central come in
 * through the CentralBackend overrides and lead to completions or to the stored events; calls from
 * the radio side come in through four further methods. Its state is a scanning flag and three
 * sets, guarded by the radio's lock rather than one of its own.
 */
#pragma once

#include "platform/bluetooth/CentralBackend.h"

#include <memory>
#include <set>

namespace platform::bluetooth {

class SimulatedRadio;
class SimulatedPeripheral;

// One central's view of a simulated radio. Answers at once, on the calling thread; the central
// moves the answers to its queue.
class SimulatedCentralBackend final : public CentralBackend {
public:
    explicit SimulatedCentralBackend(std::shared_ptr<SimulatedRadio> radio);
    ~SimulatedCentralBackend() override;

    void start(Events events) override;
    void startScan(const std::vector<std::string>& services) override;
    void stopScan() override;
    void connect(const std::string& id) override;
    void cancelConnection(const std::string& id) override;
    bool knows(const std::string& id) override;
    std::optional<std::string> name(const std::string& id) override;
    std::vector<std::string>
    connectedPeripherals(const std::vector<std::string>& services) override;
    void discoverServices(const std::string& id, Completion<std::vector<Service>> done) override;
    void discoverCharacteristics(const std::string& id, const Service& service,
                                 Completion<std::vector<Characteristic>> done) override;
    void write(const std::string& id, const Characteristic& c, const Bytes& data, WriteType type,
               Completion<void> done) override;
    void read(const std::string& id, const Characteristic& c, Completion<Bytes> done) override;
    void setNotify(const std::string& id, const Characteristic& c, bool enabled,
                   Completion<void> done) override;
    size_t maximumWriteLength(const std::string& id, WriteType type) override;

    // Called by the radio and its peripherals.
    void powerChanged(bool powered);
    void heard(const SimulatedPeripheral& peripheral);
    void inRangeChanged(SimulatedPeripheral& peripheral);
    void notified(const SimulatedPeripheral& peripheral, const Characteristic& c, const Bytes& v);

private:
    SimulatedPeripheral* linked(const std::string& id) const;
    void forgetNotifications(const std::string& id);

    // Shared ownership keeps the radio and its list of peripherals alive as long as this backend.
    std::shared_ptr<SimulatedRadio> radio_;
    Events events_;
    bool scanning_ = false;
    // Identifiers of peripherals asked for while out of range; they move to connected_ when the
    // peripheral returns.
    std::set<std::string> pending_;
    std::set<std::string> connected_;
    // Holds characteristic handles, not peripheral identifiers. Entries go when the link ends, so
    // a new connection has to subscribe again.
    std::set<std::string> notifying_;
};

} // namespace platform::bluetooth
