/*
 * Reads and writes the Bluetooth settings of a printer's module through AT commands over one
 * SMPort. open() gets the port and switches the module to command mode; loading and applying
 * refuse to run until that has succeeded, and close() asks for data mode again and releases the
 * port. Settings are queried by a command together with the title its reply carries, while a write
 * has to be answered by a plain OK. The stored fields link the two directions: load() fills them
 * from the module, and write() sends them after apply() has checked them.
 */
#include "printer-port/CONNECTBLUEBluetoothManager.h"

#include "platform/foundation/Log.h"
#include "printer-port/AtReply.h"
#include "printer-port/AtSettingAnswers.h"
#include "printer-port/Stopwatch.h"

#include <thread>

namespace printerport {

namespace {

// The answer to a setting command must equal this text exactly, line breaks included; any other
// text, or none before the time limit, counts as failure.
constexpr const char* kOk = "\r\nOK\r\n";

void pauseSeconds(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// Double and single quotes, angle brackets and the backtick are absent from the list. A NUL byte
// is not found in it either, since the string holds just the characters before its terminator.
bool isNamePunctuation(unsigned char c) {
    static const std::string allowed = " !#$%&()*+,-./:;=?@[\\]^_{|}~";
    return allowed.find(char(c)) != std::string::npos;
}

} // namespace

CONNECTBLUEBluetoothManager::CONNECTBLUEBluetoothManager(std::string portName)
    : ONYXBluetoothSetting(std::move(portName)) {
    // Nothing is sent here; these values stand until a setter or load() replaces them. Auto
    // connect can start on because security starts at 1: with 2, validateAutoConnect() would
    // refuse it.
    deviceName_ = "Onyx";
    iOSPortName_ = "Onyx";
    autoConnect_ = true;
    security_ = 1;
    pairingPermission_ = true;
    capabilities_[0] = capabilities_[1] = capabilities_[2] = capabilities_[3] = 0;
    capabilities_[4] = capabilities_[5] = capabilities_[6] = capabilities_[7] = 0;
}

// Modes 1 and 2 switch pairing permission on as well; mode 0 leaves it as it was. Any number is
// stored here, and the range is checked later by apply().
void CONNECTBLUEBluetoothManager::setSecurity(int32_t security) {
    std::lock_guard lock(monitor_);
    security_ = security;
    if (security == 1 || security == 2) {
        pairingPermission_ = true;
    }
}

// With security 1, a request for false still stores true; with security 0 it stores false. To turn
// the permission off, security therefore has to be set to 0 first.
void CONNECTBLUEBluetoothManager::setPairingPermission(bool on) {
    std::lock_guard lock(monitor_);
    pairingPermission_ = security_ == 1 || security_ == 2 ? true : on;
}

// Every byte of the text is checked (not only as many as it has characters), and control
// bytes, quotes and the other characters that could end or extend an AT command are refused.
bool CONNECTBLUEBluetoothManager::validateNameChars(const std::string& text) {
    // The bytes are taken as unsigned char because std::isalnum is undefined for negative values,
    // which a plain char can give from 0x80 up.
    for (unsigned char c : text) {
        if (!std::isalnum(c) && !isNamePunctuation(c)) {
            return false;
        }
    }
    return true;
}

bool CONNECTBLUEBluetoothManager::validatePinCodeChars(const std::string& text) {
    for (unsigned char c : text) {
        if (!std::isalnum(c)) {
            return false;
        }
    }
    return true;
}

// The limit of 16 counts bytes, not characters.
bool CONNECTBLUEBluetoothManager::validateDeviceName(const std::string& name) {
    return !name.empty() && name.size() <= 16 && validateNameChars(name);
}

// No PIN at all is valid, and write() then leaves the module's PIN alone. A PIN that is present
// but empty fails the minimum of 4.
bool CONNECTBLUEBluetoothManager::validatePinCode(const std::optional<std::string>& pin) {
    return !pin || (pin->size() >= 4 && pin->size() <= 16 && validatePinCodeChars(*pin));
}

bool CONNECTBLUEBluetoothManager::validateAutoConnect(bool on) const {
    return !(on && security_ == 2);
}

// Only the three modes the module knows; any other value would be written as "disabled".
bool CONNECTBLUEBluetoothManager::validateSecurity(int32_t security) const {
    return security >= 0 && security <= 2 && (!autoConnect_ || security_ != 2);
}

bool CONNECTBLUEBluetoothManager::connectToPrinter() {
    p_port = SMPort::getPort(portName_, "", 10000);
    if (!p_port) {
        platform::log("getPort failure.");
        return false;
    }
    return true;
}

// A second call on an open manager returns at once, so the module is not switched twice. If
// command mode cannot be reached, the port is given back and opened_ stays false.
bool CONNECTBLUEBluetoothManager::open() {
    if (opened_) {
        return true;
    }
    if (!connectToPrinter()) {
        return false;
    }
    if (!enterATMode()) {
        close();
        return false;
    }
    opened_ = true;
    return true;
}

// Having written the three slashes proves nothing about the module's mode; the query after them
// does, since its answer must begin with "*AILBA:". The pauses keep the slashes apart from other
// traffic, so success takes at least 3 seconds.
bool CONNECTBLUEBluetoothManager::enterATMode() {
    pauseSeconds(1.0);
    if (writeAndRetryData("///", p_port->timeoutMillis()) != 3) {
        return false;
    }
    pauseSeconds(2.0);
    auto reply = query("AT*AILBA?\r", "*AILBA:", 12);
    return reply && reply->rfind("*AILBA:", 0) == 0;
}

// Returns -1 without a port, 0 when already disconnected, and otherwise the count written, which
// falls short after a time-out or a lost connection. Callers therefore compare it with the
// command's length. Each round goes on at offset `written`: if 5 of 12 bytes went out, the next
// call offers the other 7.
int32_t CONNECTBLUEBluetoothManager::writeAndRetryData(const std::string& command,
                                                       uint32_t timeoutMillis) {
    if (!p_port) {
        return -1;
    }
    if (!p_port->connected()) {
        platform::log("Bluetooth Device is not connected.");
        return 0;
    }
    platform::Bytes bytes = platform::bytesOf(command);
    Stopwatch watch;
    uint32_t written = 0;
    for (;;) {
        platform::Error error;
        written += p_port->writePort(bytes, written, uint32_t(bytes.size()) - written, &error);
        // The time is tested after the write, so even a limit of 0 gets one attempt.
        if (written == bytes.size() || watch.elapsedMillis() > timeoutMillis) {
            return int32_t(written);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        if (!p_port->connected()) {
            platform::log("Bluetooth Device is not connected.");
            return int32_t(written);
        }
    }
}

bool CONNECTBLUEBluetoothManager::send(const std::string& command) {
    return writeAndRetryData(command, 10000) == int32_t(command.size());
}

bool CONNECTBLUEBluetoothManager::sendExpectingOk(const std::string& command) {
    return send(command) && getPrinterResponse(std::nullopt, 0, 10000) == kOk;
}

// Reads pile up in one buffer, and all of it is judged again each round because a reply can arrive
// in pieces. The limit is cut to whole seconds and is at least one: 10000 gives 10, 2500 gives 2,
// 300 gives 1.
std::optional<std::string>
CONNECTBLUEBluetoothManager::getPrinterResponse(const std::optional<std::string>& title,
                                                size_t length, uint32_t timeoutMillis) {
    auto start = std::chrono::steady_clock::now();
    double limit = timeoutMillis < 1000 ? 1.0 : double(timeoutMillis / 1000);
    platform::Bytes buffer(512, 0);
    uint32_t held = 0;
    for (;;) {
        // Once 512 bytes are held, nothing more is read; if they make no complete reply, the loop
        // runs on to its time limit.
        if (held < buffer.size()) {
            held += p_port->readPort(buffer, held, uint32_t(buffer.size()) - held);
        }
        AtReply reply =
            judgeAtReply(std::string(buffer.begin(), buffer.begin() + held), title, length);
        if (reply.complete) {
            return reply.answer;
        }
        std::chrono::duration<double> passed = std::chrono::steady_clock::now() - start;
        if (passed.count() > limit) {
            platform::log("timeout occurred.");
            return std::nullopt;
        }
        pauseSeconds(0.2);
    }
}

std::optional<std::string> CONNECTBLUEBluetoothManager::query(const std::string& command,
                                                              const std::string& title,
                                                              size_t length) {
    if (!send(command)) {
        return std::nullopt;
    }
    return getPrinterResponse(title, length, 10000);
}

bool CONNECTBLUEBluetoothManager::getDeviceName(std::string& name, const char* command,
                                                const char* title) {
    auto value = quotedSetting(query(command, title, 0), title);
    if (!value) {
        return false;
    }
    name = *value;
    return true;
}

// The setting is derived from two answers, the client profile and the number of remote peers, the
// same pair that changeAutoConnectionSetting() writes. `on` is left alone when they yield no
// setting.
bool CONNECTBLUEBluetoothManager::getAutoConnectionSetting(bool& on) {
    auto profile = query("AT*ADDCP?\r", "*ADDCP:", 3);
    auto peers = query("AT*ADNRP?\r", "*ADNRP:", 1);
    auto setting = autoConnectSetting(profile, peers);
    if (!setting) {
        return false;
    }
    on = *setting;
    return true;
}

bool CONNECTBLUEBluetoothManager::getSecuritySetting(int32_t& security) {
    auto setting = securitySetting(query("AT*AGSM?\r", "*AGSM:", 1));
    if (!setting) {
        return false;
    }
    security = *setting;
    return true;
}

bool CONNECTBLUEBluetoothManager::getPairingPermissionSetting(bool& on) {
    auto setting = pairingPermissionSetting(query("AT*AGPM?\r", "*AGPM:", 3));
    if (!setting) {
        return false;
    }
    on = *setting;
    return true;
}

// A failed load closes the port, so open() has to succeed again before another try. A
// PortException ends in the same way instead of reaching the caller.
bool CONNECTBLUEBluetoothManager::loadSettingWithUpdateSetting(bool) {
    if (!opened_) {
        return false;
    }
    bool loaded = false;
    try {
        loaded = load(true);
    } catch (const PortException& e) {
        platform::log(std::string("readPort failure: ") + e.what());
    }
    if (!loaded) {
        close();
    }
    return loaded;
}

// The printer's pairing permission is kept as the printer reports it: the setter's rule (on
// while a security mode is set) must not hide a module that says otherwise.
bool CONNECTBLUEBluetoothManager::load(bool) {
    std::string name;
    std::string portName;
    bool autoConnect = false;
    int32_t security = 0;
    bool pairing = false;
    // Everything is read into locals first, so a failure halfway leaves the stored settings
    // untouched, and the lock is not held during the slow exchange with the module.
    if (!getDeviceName(name, "AT*AGLN?\r", "*AGLN:") ||
        !getDeviceName(portName, "AT*ADIPS?\r", "*ADIPS:") ||
        !getAutoConnectionSetting(autoConnect) || !getSecuritySetting(security) ||
        !getPairingPermissionSetting(pairing)) {
        return false;
    }
    std::lock_guard lock(monitor_);
    deviceName_ = name;
    iOSPortName_ = portName;
    autoConnect_ = autoConnect;
    security_ = security;
    pairingPermission_ = pairing;
    return true;
}

bool CONNECTBLUEBluetoothManager::apply() {
    if (!opened_) {
        return false;
    }
    // The checks come before any byte is sent, and the range check also keeps the table index in
    // write() within bounds. Unlike a failed load, a failed apply leaves the port open.
    if (!validateDeviceName(deviceName()) || !validateDeviceName(iOSPortName()) ||
        !validateAutoConnect(autoConnect_) || !validateSecurity(security_) ||
        !validatePinCode(pinCode())) {
        return false;
    }
    try {
        return write();
    } catch (const PortException& e) {
        platform::log(std::string("readPort failure: ") + e.what());
        return false;
    }
}

// The first refusal ends the run, and commands already accepted are not undone, so false can mean
// a partly changed module. The table turns stored modes into the module's numbers: 0 sends 1, 1
// sends 4 and 2 sends 2.
bool CONNECTBLUEBluetoothManager::write() {
    static const char* const securityCommands[] = {"AT*AGSM=1,1\r", "AT*AGSM=4,1\r",
                                                   "AT*AGSM=2,1\r"};
    if (!sendExpectingOk("AT*AGLN=\"" + deviceName() + "\",1\r") || !changeiAPName(iOSPortName()) ||
        !changeAutoConnectionSetting(autoConnect_) ||
        !sendExpectingOk(securityCommands[security_])) {
        return false;
    }
    if (!sendExpectingOk(std::string("AT*AGPM=") + (pairingPermission_ ? "2" : "1") + ",1\r")) {
        platform::log("Set Pairing Permission: Failure.");
        return false;
    }
    auto pin = pinCode();
    return !pin || sendExpectingOk("AT*AGFP=\"" + *pin + "\",1\r");
}

// The present setting is queried first because the command repeats a part of it after the new
// name; if that part cannot be had, nothing is written.
bool CONNECTBLUEBluetoothManager::changeiAPName(const std::string& name) {
    auto rest = portNameSettingTail(query("AT*ADIPS?\r", "*ADIPS:", 0));
    if (!rest) {
        return false;
    }
    return sendExpectingOk("AT*ADIPS=\"" + name + "\"" + *rest + ",1\r");
}

// Three settings make up auto connect, and each needs its own OK before the next is sent, with a
// second's pause between them. The log tells a command that could not be sent ("Set failure") from
// one that was not confirmed ("Check failure").
bool CONNECTBLUEBluetoothManager::changeAutoConnectionSetting(bool on) {
    struct Step {
        std::string command;
        const char* name;
    };
    const Step steps[] = {
        {std::string("AT*ADDCP=") + (on ? "0" : "255") + ",1\r", "Set Default Client Profile"},
        {std::string("AT*ADNRP=") + (on ? "1" : "0") + ",1\r", "Set No Of Remote Peers "},
        {on ? "AT*ADWDRP=0,0012F3112233,2,1,\"\",1\r" : "AT*ADWDRP=0,000000000000,0,0,\"\",1\r",
         "Set Default Remote Peers "},
    };
    for (size_t i = 0; i < 3; ++i) {
        if (i > 0) {
            pauseSeconds(1.0);
        }
        if (!send(steps[i].command)) {
            platform::log(std::string(steps[i].name) + ": Set failure.");
            return false;
        }
        if (getPrinterResponse(std::nullopt, 0, 10000) != kOk) {
            platform::log(std::string(steps[i].name) + ": Check failure.");
            return false;
        }
    }
    return true;
}

// The exception stops here so that close() still gets to release the port when the connection is
// lost.
bool CONNECTBLUEBluetoothManager::changeToDataMode() {
    try {
        return sendExpectingOk("AT*ADDM\r");
    } catch (const PortException&) {
        return false;
    }
}

// The command for data mode needs the port, so it goes out before the release; its failure is
// logged and does not hold up the release.
void CONNECTBLUEBluetoothManager::close() {
    if (p_port && !changeToDataMode()) {
        platform::log("changeToDataMode returned NO.");
    }
    SMPort::releasePort(p_port);
    opened_ = false;
}

std::string CONNECTBLUEBluetoothManager::description() const {
    static const char* const names[] = {"Disable", "SSP", "PIN Code"};
    // setSecurity() stores any number, so the range is tested before the table is indexed.
    std::string security = security_ >= 0 && security_ <= 2 ? names[security_] : "(null)";
    return describeCommon("CONNECTBLUEBluetoothManager", security) + "\n}";
}

} // namespace printerport
