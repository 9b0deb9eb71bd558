/*
 * Puts one front before two kinds of Bluetooth settings manager. The factory maps an emulation to
 * a device type, create picks the manager for that type, and the remaining methods forward to it.
 * An object may also hold no manager; then getters give none, setters do nothing and capabilities
 * are 0, so callers need no check of their own.
 */
#include "printer-port/SMBluetoothManager.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/OutsideText.h"
#include "printer-port/CONNECTBLUEBluetoothManager.h"
#include "printer-port/ONYXBluetoothManager.h"
#include "printer-port/PortParameters.h"

namespace printerport {

std::unique_ptr<SMBluetoothManager> SMBluetoothManager::create(const std::string& portName,
                                                               int32_t deviceType) {
    std::string upper = upperCased(portName);
    // The prefix is tested on the upper-cased copy, so "bt:" passes too, while the manager
    // receives the name as it was given.
    if (upper.rfind("BT:", 0) != 0 && upper.rfind("BLE:", 0) != 0) {
        platform::log(platform::escapedForConsole(portName) + " is not bluetooth port name.");
        return nullptr;
    }
    // Stays null for a device type other than 1, 2 or 3. The caller still gets an object then; a
    // null result means only that the name was refused.
    std::unique_ptr<ONYXBluetoothSetting> manager;
    if (deviceType == 1 || deviceType == 3) {
        manager = std::make_unique<CONNECTBLUEBluetoothManager>(portName);
    } else if (deviceType == 2) {
        manager = std::make_unique<ONYXBluetoothManager>(portName);
    }
    return std::unique_ptr<SMBluetoothManager>(
        new SMBluetoothManager(std::move(manager), deviceType));
}

std::optional<std::string> SMBluetoothManager::portName() const {
    return p_manager ? std::optional(p_manager->portName()) : std::nullopt;
}

std::optional<std::string> SMBluetoothManager::deviceName() const {
    return p_manager ? std::optional(p_manager->deviceName()) : std::nullopt;
}

void SMBluetoothManager::setDeviceName(const std::string& name) {
    if (p_manager) {
        p_manager->setDeviceName(name);
    }
}

std::optional<std::string> SMBluetoothManager::iOSPortName() const {
    return p_manager ? std::optional(p_manager->iOSPortName()) : std::nullopt;
}

void SMBluetoothManager::setIOSPortName(const std::string& name) {
    if (p_manager) {
        p_manager->setIOSPortName(name);
    }
}

void SMBluetoothManager::setAutoConnect(bool on) {
    if (p_manager) {
        p_manager->setAutoConnect(on);
    }
}

void SMBluetoothManager::setSecurity(int32_t security) {
    if (p_manager) {
        p_manager->setSecurity(security);
    }
}

void SMBluetoothManager::setPairingPermission(bool on) {
    if (p_manager) {
        p_manager->setPairingPermission(on);
    }
}

std::optional<std::string> SMBluetoothManager::pinCode() const {
    // None has two sources here: no manager at all, or a manager that reports no PIN.
    return p_manager ? p_manager->pinCode() : std::nullopt;
}

void SMBluetoothManager::setPinCode(std::optional<std::string> pin) {
    if (p_manager) {
        p_manager->setPinCode(std::move(pin));
    }
}

void SMBluetoothManager::setDiscoveryPermission(bool on) {
    if (p_manager) {
        p_manager->setDiscoveryPermission(on);
    }
}

void SMBluetoothManager::setBluetoothDiagnosticMode(bool on) {
    if (p_manager) {
        p_manager->setBluetoothDiagnosticMode(on);
    }
}

int32_t SMBluetoothManager::capability(int index) const {
    if (!p_manager) {
        return 0;
    }
    // The index follows this order, from 0 for the device name to 7 for the diagnostic mode, and
    // must stay in that range. Each call asks the manager for all eight values, so reordering the
    // list changes what callers get.
    const int32_t values[] = {
        p_manager->deviceNameCapability(),          p_manager->iOSPortNameCapability(),
        p_manager->autoConnectCapability(),         p_manager->securityTypeCapability(),
        p_manager->pairingPermissionCapability(),   p_manager->pinCodeCapability(),
        p_manager->discoveryPermissionCapability(), p_manager->bluetoothDiagnosticModeCapability()};
    return values[index];
}

std::unique_ptr<SMBluetoothManager>
SMBluetoothManagerFactory::getManager(const std::string& portName, int64_t emulation) {
    // Emulations 2, 4 and 6 lead to device type 1 and the CONNECTBLUE manager; any other value
    // leads to type 2 and the ONYX manager. Managers made here are therefore never empty, and type
    // 3 is reached only by calling create directly.
    bool standard = emulation == 2 || emulation == 4 || emulation == 6;
    return SMBluetoothManager::create(portName, standard ? 1 : 2);
}

} // namespace printerport
