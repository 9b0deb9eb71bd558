/*
 * Opens a printer port on one of several transports and forwards status, read, write, firmware and
 * switch calls to it. getPort hands over to open, which picks the transport from the parsed name
 * and settings. An SMPort then holds at most one of a BLEPort, a wBluetoothPort, an
 * externalAccessoryPort or a native handle, while Wi-Fi settings yield a WiFiPort instead. The
 * forwarding methods test those members in turn, the native handle last. A failed read, write or
 * status call ends in a PortException with a fixed reason. Opening and destruction share one
 * monitor; reads and writes here take no lock.
 */
#include "printer-port/SMPort.h"

#include "printer-port/FirmwareInfo.h"
#include "printer-port/Lock.h"
#include "printer-port/OpenBluetoothNames.h"
#include "printer-port/RasterCompression.h"
#include "printer-port/StatusDecoding.h"
#include "printer-port/WiFiPort.h"

#include <algorithm>
#include <mutex>

namespace printerport {

namespace {

// Does not return: callers rely on the throw to leave the method, so the lines after a call run
// only when the check before it passed.
void fail(const char* reason) {
    throw PortException(reason);
}

} // namespace

std::shared_ptr<SMPort> SMPort::getPort(const std::optional<std::string>& portName,
                                        const std::string& portSettings, uint32_t ioTimeoutMillis) {
    // Held for the whole opening. When open fails, the half-built port is destroyed inside this
    // scope and its destructor takes the same monitor again, so the monitor must let one thread
    // lock it twice.
    std::lock_guard lock(Lock::sharedManager().monitor());
    if (!portName) {
        return nullptr;
    }
    return open(*portName, portSettings, raisedTimeout(ioTimeoutMillis));
}

std::shared_ptr<SMPort> SMPort::open(const std::string& name, const std::string& settings,
                                     uint32_t timeout) {
    auto params = parsePortParameters(name, settings);
    if (!params) {
        return nullptr;
    }
    // The constructor is protected, so std::make_shared cannot build the object.
    std::shared_ptr<SMPort> port(new SMPort());
    port->m_portName = name;
    port->m_portSettings = settings;
    port->m_ioTimeoutMillis = int32_t(timeout);
    // A starting value: openNative, and openAccessory for an externalAccessoryPort, replace it
    // with the transport's own figure once it is open.
    port->m_endCheckedBlockTimeoutMillis = timeout;
    port->interfaceType_ = params->interfaceType;
    port->deviceType_ = params->deviceType;
    port->p_emulation = params->emulation;
    if (params->interfaceType == InterfaceBluetooth) {
        // A refused name returns while ownsBluetoothName_ is still false, so the destructor leaves
        // the list alone. Setting the flag earlier would remove an entry that this port did not
        // add.
        if (!OpenBluetoothNames::add(name)) {
            return nullptr;
        }
        port->ownsBluetoothName_ = true;
    }
    if (params->interfaceType == InterfaceBluetooth || params->interfaceType == InterfaceUSB) {
        // On failure the destructor takes the claimed Bluetooth name off the list, so a failed
        // attempt does not keep it.
        if (!port->openAccessory()) {
            return nullptr;
        }
        port->checkedBlockSupport_ = true;
        return port;
    }
    // Device type 2 with emulation 1 is the one pair that uses BLEPort; other Bluetooth LE ports
    // go on to the settings test and then to the native port.
    if (params->interfaceType == InterfaceBluetoothLE && params->deviceType == 2 &&
        params->emulation == 1) {
        return port->openBLE() ? port : nullptr;
    }
    // The text may stand anywhere in the settings. The unused SMPort is dropped first, because
    // WiFiPort is a port object of its own. The name loses its first four characters; std::min
    // keeps substr from throwing on a shorter name, which becomes an empty string.
    if (containsIgnoringCase(settings, "WL")) {
        port.reset();
        return WiFiPort::init(name.substr(std::min<size_t>(4, name.size())), timeout,
                              containsIgnoringCase(settings, "n"),
                              !containsIgnoringCase(settings, "a"));
    }
    if (!port->openNative()) {
        return nullptr;
    }
    port->checkedBlockSupport_ = true;
    return port;
}

bool SMPort::openNative() {
    m_port =
        OpenPort(m_portName, m_portSettings, uint32_t(m_ioTimeoutMillis), uint32_t(p_emulation));
    if (!m_port) {
        return false;
    }
    m_endCheckedBlockTimeoutMillis = GetEndCheckedBlockTimeoutMillis(*m_port);
    return true;
}

bool SMPort::openBLE() {
    p_blePort = BLEPort::create();
    // The time-out goes over in whole seconds, so 10500 ms becomes 10. The name must have at least
    // four characters, or substr throws.
    if (!p_blePort->openWithName(m_portName.substr(4), uint64_t(m_ioTimeoutMillis / 1000),
                                 nullptr)) {
        p_blePort->close();
        return false;
    }
    checkedBlockSupport_ = true;
    return true;
}

// Drops the caller's reference and leaves it null. The port closes when its last shared owner lets
// go, so another copy keeps the transport open.
void SMPort::releasePort(std::shared_ptr<SMPort>& port) {
    port.reset();
}

SMPort::~SMPort() {
    std::lock_guard lock(Lock::sharedManager().monitor());
    if (ownsBluetoothName_) {
        OpenBluetoothNames::remove(m_portName);
    }
    if (p_blePort) {
        p_blePort->close();
        p_blePort.reset();
    }
    wBluetoothPort.reset();
    externalAccessoryPort.reset();
    // m_port is empty for every port that is not native, so ClosePort has to accept an empty
    // handle.
    ClosePort(m_port);
}

std::optional<PortParameters>
SMPort::parseParametersWithPortName(const std::optional<std::string>& portName,
                                    const std::string& portSetting) {
    return parsePortParameters(portName, portSetting);
}

std::optional<platform::Bytes> SMPort::compressRasterData(int32_t width, int32_t height,
                                                          const platform::Bytes& imageData,
                                                          const std::string& portSettings) {
    // The namespace is needed: without it the call would find this member function and recurse
    // without end.
    return printerport::compressRasterData(width, height, imageData, portSettings);
}

std::optional<platform::Bytes> SMPort::generateBitImageCommand(int32_t width, int32_t height,
                                                               const platform::Bytes& imageData,
                                                               const std::string& portSettings) {
    return compressRasterData(width, height, imageData, portSettings);
}

// Asks the transport for its firmware text without a retrieve call first; getFirmwareInformation
// does that step. The answer is none when no transport is open.
std::optional<std::string> SMPort::firmwareInformation() const {
    if (p_blePort) {
        return p_blePort->firmwareInformation();
    }
    if (wBluetoothPort) {
        return wBluetoothPort->firmwareInformation();
    }
    if (externalAccessoryPort) {
        return externalAccessoryPort->firmwareInformation();
    }
    if (!m_port) {
        return std::nullopt;
    }
    return GetFirmwareInformation(*m_port);
}

std::optional<std::string> SMPort::modelNameFromFirmwareInformation() const {
    if (m_port && IsUSBSharing(*m_port)) {
        return std::nullopt;
    }
    return modelNameFromFirmwareText(firmwareInformation());
}

std::optional<std::string> SMPort::firmwareVersionFromFirmwareInformation() const {
    if (m_port && IsUSBSharing(*m_port)) {
        return std::nullopt;
    }
    return firmwareVersionFromFirmwareText(firmwareInformation());
}

// Both keys are present even when no value was found, so an unknown model or version shows up as
// an empty string.
FirmwareDictionary SMPort::firmwareDictionary() const {
    return {{"ModelName", modelNameFromFirmwareInformation().value_or("")},
            {"FirmwareVersion", firmwareVersionFromFirmwareInformation().value_or("")}};
}

bool SMPort::getOnlineStatus() {
    if (p_blePort) {
        OnyxPrinterStatus_2 status;
        try {
            getParsedStatus(&status);
        } catch (const PortException&) {
            // Replaces the reason of the status call, so the caller sees the operation it asked
            // for.
            fail("Native GetOnlineStatus failed");
        }
        return !status.offline;
    }
    if (hasAccessory()) {
        try {
            return accessoryStatus().offline == 0;
        } catch (const PortException&) {
            fail("Native GetOnlineStatus failed");
        }
    }
    bool online = false;
    if (!m_port || !GetOnlineStatus(*m_port, online)) {
        fail("Native GetOnlineStatus failed");
    }
    return online;
}

uint32_t SMPort::writePort(const platform::Bytes& buffer, uint32_t offset, uint32_t size) {
    uint32_t count = 0;
    // The sum is formed in size_t, since in 32 bits an offset of 4294967295 plus a size of 2 would
    // wrap to 1 and seem to fit. A range that does not fit skips both transport branches and
    // reaches the last test, which raises for every transport.
    bool fits = size_t(offset) + size <= buffer.size();
    if (fits && p_blePort) {
        auto begin = buffer.begin() + long(offset);
        // A result of zero or less raises. Otherwise the caller gets the size it asked for, not
        // the number sendData returned.
        if (p_blePort->sendData(platform::Bytes(begin, begin + long(size)), nullptr) <= 0) {
            fail("Native WritePort failed");
        }
        return size;
    }
    if (fits && hasAccessory()) {
        platform::Bytes data(buffer.begin() + offset, buffer.begin() + offset + size);
        int32_t n =
            wBluetoothPort ? wBluetoothPort->write(data) : externalAccessoryPort->write(data);
        if (n == -1) {
            fail("Native WritePort failed");
        }
        return uint32_t(n);
    }
    if (!fits || !m_port || !WritePort(*m_port, buffer.data() + offset, size, count)) {
        fail("Native WritePort failed");
    }
    return count;
}

uint32_t SMPort::readPort(platform::Bytes& buffer, uint32_t offset, uint32_t size) {
    uint32_t count = 0;
    bool fits = size_t(offset) + size <= buffer.size();
    if (fits && p_blePort) {
        // New bytes join the end of the kept ones, so order is preserved. With 3 bytes kept, 5
        // received and a size of 4, the caller gets the 3 old bytes and 1 new one, and 4 stay for
        // the next read. A count of 0 is a normal result, not a failure.
        platform::Bytes received = p_blePort->receiveDataWithError(nullptr);
        bleUnread_.insert(bleUnread_.end(), received.begin(), received.end());
        count = uint32_t(std::min<size_t>(size, bleUnread_.size()));
        std::copy_n(bleUnread_.begin(), count, buffer.begin() + long(offset));
        bleUnread_.erase(bleUnread_.begin(), bleUnread_.begin() + long(count));
        return count;
    }
    if (fits && hasAccessory()) {
        auto bytes =
            wBluetoothPort ? wBluetoothPort->read(size) : externalAccessoryPort->read(size);
        if (!bytes) {
            fail("Native ReadPort failed");
        }
        // Relies on the port returning no more than size bytes, as the fit test covered just that
        // range.
        std::copy(bytes->begin(), bytes->end(), buffer.begin() + offset);
        return uint32_t(bytes->size());
    }
    if (!fits || !m_port || !ReadPort(*m_port, buffer.data() + offset, size, count)) {
        fail("Native ReadPort failed");
    }
    return count;
}

// The Bluetooth LE and accessory transports deliver a level 2 record, which is converted to the
// kind the caller passed; the native call fills the caller's record directly.
void SMPort::getParsedStatus(StatusRecord status) {
    if (p_blePort) {
        OnyxPrinterStatus_2 level2;
        if (!p_blePort->getParsedStatus(level2, uint64_t(m_ioTimeoutMillis / 1000), true)) {
            fail("Native GetParsedStatusEx failed");
        }
        ConvertPrinterStatus(level2, status);
        return;
    }
    if (hasAccessory()) {
        ConvertPrinterStatus(accessoryStatus(), status);
        return;
    }
    if (!m_port || !GetParsedStatusEx(*m_port, status)) {
        fail("Native GetParsedStatusEx failed");
    }
}

FirmwareDictionary SMPort::getFirmwareInformation() {
    if (hasAccessory()) {
        if (!retrieveAccessoryFirmware(false)) {
            fail("Native GetFirmwareInformation failed");
        }
        return firmwareDictionary();
    }
    // Retrieval must come before firmwareDictionary, which only reads what the transport reports.
    bool retrieved = p_blePort ? p_blePort->retrieveFirmwareInformation()
                               : m_port && RetrieveFirmwareInformation(*m_port);
    if (!retrieved) {
        fail("Native GetFirmwareInformation failed");
    }
    return firmwareDictionary();
}

// Differs from getFirmwareInformation only for accessory transports, where it asks for the
// alternative retrieval.
FirmwareDictionary SMPort::getFirmwareInformation2() {
    if (hasAccessory()) {
        if (!retrieveAccessoryFirmware(true)) {
            fail("Native GetFirmwareInformation failed");
        }
        return firmwareDictionary();
    }
    return getFirmwareInformation();
}

// Checks model and version before asking for the switches, so it makes a firmware retrieval each
// time. A Bluetooth LE port has no native handle and therefore ends in a failure here.
DipSwitchTable SMPort::getDipSwitchInformation() {
    FirmwareDictionary firmware;
    try {
        firmware = getFirmwareInformation();
    } catch (const PortException&) {
        fail("Native GetDipSwitchInformation failed");
    }
    if (firmware["ModelName"].find("DK-AirCash") == std::string::npos) {
        fail("This model is not supported this method");
    }
    if (firmware["FirmwareVersion"].find("1.0") != std::string::npos) {
        fail("This version of firmware is not supported this method");
    }
    bool retrieved = false;
    if (wBluetoothPort) {
        retrieved = wBluetoothPort->retrieveDipSwitchInformation();
    } else if (externalAccessoryPort) {
        retrieved = externalAccessoryPort->retrieveDipSwitchInformation();
    } else {
        retrieved = m_port && RetrieveDipSwitchInformation(*m_port);
    }
    if (!retrieved) {
        fail("Native GetDipSwitchInformation failed");
    }
    auto table = Util::generateDipSwitchInformation(dipSwitchInformation());
    if (!table) {
        fail("Native GetDipSwitchInformation failed");
    }
    return *table;
}

// Returns two entries of two bytes each for a native port. A wBluetoothPort, or an accessory port
// of device type 2 over Bluetooth, gives none even after a successful retrieval.
std::optional<std::vector<platform::Bytes>> SMPort::dipSwitchInformation() const {
    if (wBluetoothPort) {
        return std::nullopt;
    }
    if (externalAccessoryPort) {
        if (deviceType_ == 2 && interfaceType_ == InterfaceBluetooth) {
            return std::nullopt;
        }
        return externalAccessoryPort->dipSwitchInformation();
    }
    if (!m_port) {
        return std::nullopt;
    }
    auto first = GetDipSwitchInformation(*m_port, 1);
    auto second = GetDipSwitchInformation(*m_port, 2);
    // Both banks must hold at least two bytes, or the iterators below would run past the end;
    // further bytes are dropped.
    if (!first || !second || first->size() < 2 || second->size() < 2) {
        return std::nullopt;
    }
    return std::vector<platform::Bytes>{platform::Bytes(first->begin(), first->begin() + 2),
                                        platform::Bytes(second->begin(), second->begin() + 2)};
}

// Over Bluetooth or USB this succeeds only for device type 1 with an accessory port that
// disconnects. Other interfaces answer true with nothing done, so true does not prove that a link
// was cut.
bool SMPort::disconnect() {
    if (interfaceType_ == InterfaceBluetooth || interfaceType_ == InterfaceUSB) {
        return deviceType_ == 1 && externalAccessoryPort && externalAccessoryPort->disconnect();
    }
    return true;
}

bool SMPort::connected() const {
    if (p_blePort) {
        return p_blePort->connected();
    }
    if (wBluetoothPort) {
        return wBluetoothPort->isConnected();
    }
    if (externalAccessoryPort) {
        return externalAccessoryPort->isConnected();
    }
    // Native ports are not probed: true here says nothing about the printer's state.
    return true;
}

// Limits found while a checked block begins also pass through here, so a printer value of 5000 ms
// is stored as 10000.
void SMPort::setEndCheckedBlockTimeoutMillis(uint32_t millis) {
    m_endCheckedBlockTimeoutMillis = raisedTimeout(millis);
}

} // namespace printerport
