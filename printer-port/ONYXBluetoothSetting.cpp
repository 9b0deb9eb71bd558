/*
 * Holds the locked accessors for the settings and the text common to the managers' descriptions.
 * Getters return copies made under the mutex, so a caller never holds a reference to a string that
 * another thread is replacing. The locks cover one field at a time; reading several in a row gives
 * no joint snapshot.
 */
#include "printer-port/ONYXBluetoothSetting.h"

#include <cstdio>

namespace printerport {

namespace {

const char* yesNo(bool value) {
    return value ? "YES" : "NO";
}

} // namespace

std::string ONYXBluetoothSetting::deviceName() const {
    std::lock_guard lock(monitor_);
    return deviceName_;
}

void ONYXBluetoothSetting::setDeviceName(std::string name) {
    std::lock_guard lock(monitor_);
    deviceName_ = std::move(name);
}

std::string ONYXBluetoothSetting::iOSPortName() const {
    std::lock_guard lock(monitor_);
    return iOSPortName_;
}

void ONYXBluetoothSetting::setIOSPortName(std::string name) {
    std::lock_guard lock(monitor_);
    iOSPortName_ = std::move(name);
}

void ONYXBluetoothSetting::setSecurity(int32_t security) {
    std::lock_guard lock(monitor_);
    security_ = security;
}

void ONYXBluetoothSetting::setPairingPermission(bool on) {
    std::lock_guard lock(monitor_);
    pairingPermission_ = on;
}

std::optional<std::string> ONYXBluetoothSetting::pinCode() const {
    std::lock_guard lock(monitor_);
    return pinCode_;
}

void ONYXBluetoothSetting::setPinCode(std::optional<std::string> pin) {
    std::lock_guard lock(monitor_);
    pinCode_ = std::move(pin);
}

// Must be called without holding `monitor_`: the getters used here lock it, and a `std::mutex`
// cannot be taken twice by one thread. The result leaves its brace open for the caller to add
// lines and close it.
std::string ONYXBluetoothSetting::describeCommon(const char* className,
                                                 const std::string& securityName) const {
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(this));
    return std::string("<") + className + ": " + address + "> {\n  portName: " + portName_ +
           "\n  opened: " + yesNo(opened_) + "\n  Device Name: " + deviceName() +
           "\n  iOS Port Name: " + iOSPortName() + "\n  Auto connect: " + yesNo(autoConnect_) +
           "\n  Security: " + securityName +
           "\n  pairingPermission: " + yesNo(pairingPermission()) +
           "\n  PIN Code: " + (pinCode() ? "(set)" : "(none)");
}

} // namespace printerport
