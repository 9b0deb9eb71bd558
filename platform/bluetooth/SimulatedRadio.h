#pragma once

#include "platform/bluetooth/CentralBackend.h"
#include "platform/bluetooth/SimulatedPeripheral.h"

#include <memory>
#include <mutex>
#include <set>
#include <vector>

namespace platform::bluetooth {

class SimulatedCentralBackend;

// The air around a test: its scripted peripherals and the power switch of the radio. Centrals
// made while it is in use talk to these peripherals instead of BlueZ. Centrals on queues of
// their own and the test's thread may use it at once: one lock guards the whole air.
class SimulatedRadio : public std::enable_shared_from_this<SimulatedRadio> {
public:
    static std::shared_ptr<SimulatedRadio> create();
    ~SimulatedRadio();

    std::shared_ptr<SimulatedPeripheral> addPeripheral(const std::string& identifier,
                                                       std::optional<std::string> name);
    std::shared_ptr<SimulatedPeripheral> peripheral(const std::string& identifier) const;
    void setPowered(bool powered);
    bool powered() const { return powered_; }

    std::unique_ptr<CentralBackend> makeBackend();
    // Central::create() makes its backends here until this radio is destroyed.
    void useForNewCentrals();

private:
    friend class SimulatedPeripheral;
    friend class SimulatedCentralBackend;
    SimulatedRadio() = default;

    // Recursive: a peripheral answering a write may notify at once.
    std::shared_ptr<std::recursive_mutex> mutex_ = std::make_shared<std::recursive_mutex>();
    std::vector<std::shared_ptr<SimulatedPeripheral>> peripherals_;
    std::set<SimulatedCentralBackend*> backends_;
    bool powered_ = true;
    bool installed_ = false;
};

} // namespace platform::bluetooth
