/*
 * Carries the SMPort calls for the Bluetooth and USB accessory transports. openAccessory creates
 * either a wBluetoothPort or an externalAccessoryPort, and the other methods branch on which one
 * exists, so they may run only after hasAccessory has answered true. beginAccessory and
 * endAccessory frame a checked block and share m_endCheckedBlockTimeoutMillis, which the first may
 * change and the second hands to the transport. Status is fetched at level 2 and converted for the
 * caller.
 */
#include "printer-port/FirmwareInfo.h"
#include "printer-port/SMPort.h"
#include "printer-port/StatusDecoding.h"

namespace printerport {

namespace {

void failBegin() {
    throw PortException("Native BeginCheckedBlockEx failed");
}

} // namespace

void SMPort::setMACAddressSourceBlock(Util::MACAddressSource source) {
    Util::setMACAddressSourceBlock(std::move(source));
}

bool SMPort::openAccessory() {
    uint32_t timeout = uint32_t(m_ioTimeoutMillis);
    // Only this combination uses WBluetoothPort; other Bluetooth ports get a BluetoothPort. Its
    // end-of-block time-out stays at the I/O time-out set by open.
    if (interfaceType_ == InterfaceBluetooth && deviceType_ == 2 && p_emulation == 2) {
        wBluetoothPort = std::make_unique<WBluetoothPort>(m_portName, m_portSettings, timeout);
        return wBluetoothPort->open();
    }
    if (interfaceType_ == InterfaceUSB) {
        externalAccessoryPort =
            std::make_unique<USBPort>(m_portName, m_portSettings, timeout, p_emulation);
    } else {
        externalAccessoryPort =
            std::make_unique<BluetoothPort>(m_portName, m_portSettings, timeout, p_emulation);
    }
    if (!externalAccessoryPort->open()) {
        return false;
    }
    m_endCheckedBlockTimeoutMillis = externalAccessoryPort->endCheckedBlockTimeoutMillis();
    return true;
}

OnyxPrinterStatus_2 SMPort::accessoryStatus() {
    OnyxPrinterStatus_2 status;
    bool ok = wBluetoothPort ? wBluetoothPort->getParsedStatus(status, 2)
                             : externalAccessoryPort->getParsedStatus(status, 2);
    if (!ok) {
        // getParsedStatus lets this reason through unchanged, while getOnlineStatus replaces it
        // with its own.
        throw PortException("Native GetParsedStatusEx failed");
    }
    return status;
}

bool SMPort::retrieveAccessoryFirmware(bool alternative) {
    if (wBluetoothPort) {
        return wBluetoothPort->retrieveFirmwareInformation();
    }
    // The alternative retrieval needs emulation 1; otherwise the request falls back to the
    // ordinary one.
    return alternative && p_emulation == 1 ? externalAccessoryPort->retrieveFirmwareInformation2()
                                           : externalAccessoryPort->retrieveFirmwareInformation();
}

void SMPort::beginAccessory(StatusRecord status) {
    OnyxPrinterStatus_2 full;
    // Whole seconds plus one, so the wait is never shorter than the I/O time-out: 10500 ms gives
    // 11.
    uint32_t seconds = uint32_t(m_ioTimeoutMillis) / 1000 + 1;
    if (wBluetoothPort) {
        if (!wBluetoothPort->getParsedStatus(full, 2, seconds)) {
            failBegin();
        }
        ConvertPrinterStatus(full, status);
        // An offline printer gets no block, yet the call returns normally, so the caller has to
        // look at the offline field.
        if (full.offline == 0 && !wBluetoothPort->beginCheckedBlock()) {
            failBegin();
        }
        return;
    }
    if (!externalAccessoryPort->beginCheckedBlock(full, 2)) {
        failBegin();
    }
    // Filled in before the steps below, so the caller's record may already have changed when one
    // of them raises.
    ConvertPrinterStatus(full, status);
    if (!externalAccessoryPort->isDKAirCash() || full.offline == 1) {
        return;
    }
    FirmwareDictionary firmware;
    try {
        firmware = getFirmwareInformation2();
    } catch (const PortException&) {
        failBegin();
    }
    // Runs for every online DK-AirCash, whatever its firmware; only the button time-out below
    // depends on version 2.0.
    if (!externalAccessoryPort->startDataCancel()) {
        failBegin();
    }
    if (firmware["ModelName"].rfind("DK-AirCash", 0) == 0 &&
        firmwareVersionNumber(firmware["FirmwareVersion"]) >= 2.0) {
        int64_t millis = externalAccessoryPort->retrieveButtonSecurityTimeout();
        if (millis == -1) {
            failBegin();
        }
        // 0 keeps the present time-out, and -1 has already raised.
        if (millis >= 1) {
            setEndCheckedBlockTimeoutMillis(uint32_t(millis));
        }
    }
}

void SMPort::endAccessory(StatusRecord status) {
    OnyxPrinterStatus_2 full;
    if (wBluetoothPort) {
        wBluetoothPort->setEndCheckedBlockTimeoutMillis(m_endCheckedBlockTimeoutMillis);
        uint32_t seconds = uint32_t(m_ioTimeoutMillis) / 1000 + 1;
        if (!wBluetoothPort->endCheckedBlock() ||
            !wBluetoothPort->getParsedStatus(full, 2, seconds)) {
            throw PortException("Native EndCheckedBlockEx failed");
        }
        ConvertPrinterStatus(full, status);
        return;
    }
    // The wait must outlast the printer's data time-out by 3 seconds. With 10 seconds the limit is
    // 13000 ms, which wins over a stored 10000.
    int64_t dataLimit = externalAccessoryPort->dataTimeoutSeconds() * 1000 + 3000;
    externalAccessoryPort->setEndCheckedBlockTimeoutMillis(
        uint32_t(std::max<int64_t>(m_endCheckedBlockTimeoutMillis, dataLimit)));
    bool ok = false;
    try {
        ok = externalAccessoryPort->endCheckedBlock(full, 2);
    } catch (const PortException&) {
        // The longer limit is for this one call, so the stored value is put back on both the
        // throwing and the normal path, before the result is tested.
        externalAccessoryPort->setEndCheckedBlockTimeoutMillis(m_endCheckedBlockTimeoutMillis);
        throw;
    }
    externalAccessoryPort->setEndCheckedBlockTimeoutMillis(m_endCheckedBlockTimeoutMillis);
    if (!ok) {
        throw PortException("Native EndCheckedBlockEx failed");
    }
    ConvertPrinterStatus(full, status);
}

} // namespace printerport
