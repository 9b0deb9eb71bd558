/*
 * Begins and ends a checked block, the frame around a print job that reports the printer's status
 * at both ends. Each call goes to the Bluetooth LE port, the accessory methods or the native
 * handle. Begin can change the end time-out and checkedBlockSupport_, and end reads both, so begin
 * has to come first.
 */
#include "printer-port/FirmwareInfo.h"
#include "printer-port/SMPort.h"
#include "printer-port/StatusDecoding.h"

namespace printerport {

namespace {

void failBegin() {
    throw PortException("Native BeginCheckedBlockEx failed");
}

// Takes a non-const map because operator[] adds an empty value for a missing key.
bool isDKAirCashFirmware(FirmwareDictionary& firmware) {
    return firmware["ModelName"].rfind("DK-AirCash", 0) == 0 &&
           firmwareVersionNumber(firmware["FirmwareVersion"]) >= 2.0;
}

FirmwareDictionary firmwareOrFailBegin(SMPort& port) {
    try {
        return port.getFirmwareInformation();
    } catch (const PortException&) {
        failBegin();
    }
    // Not reached, since failBegin throws, but its signature does not say so.
    return {};
}

} // namespace

void SMPort::beginCheckedBlock(StatusRecord status) {
    if (p_blePort) {
        OnyxPrinterStatus_2 level2;
        if (!p_blePort->beginCheckedBlock(level2)) {
            failBegin();
        }
        ConvertPrinterStatus(level2, status);
        return;
    }
    if (hasAccessory()) {
        beginAccessory(status);
        return;
    }
    if (!m_port) {
        failBegin();
    }
    if (deviceType_ == 2) {
        FirmwareDictionary firmware = firmwareOrFailBegin(*this);
        // Below 2.4, for example 2.3, only the status is read. The cleared flag makes
        // endCheckedBlock do the same, and nothing here sets it again.
        if (firmwareVersionNumber(firmware["FirmwareVersion"]) < 2.4) {
            checkedBlockSupport_ = false;
            if (!GetParsedStatusEx(*m_port, status)) {
                failBegin();
            }
            return;
        }
    } else if (IsDKAirCash(*m_port)) {
        applyButtonSecurityTimeout();
    }
    beginNative(status);
}

void SMPort::applyButtonSecurityTimeout() {
    FirmwareDictionary firmware = firmwareOrFailBegin(*this);
    if (!isDKAirCashFirmware(firmware)) {
        return;
    }
    int32_t millis = retrieveButtonSecurityTimeout(*m_port);
    if (millis < 0) {
        failBegin();
    }
    // 0 leaves the time-out as it was.
    if (millis >= 1) {
        setEndCheckedBlockTimeoutMillis(uint32_t(millis));
    }
}

// Uses m_port unchecked; beginCheckedBlock has tested it.
void SMPort::beginNative(StatusRecord status) {
    if (!BeginCheckedBlockEx(*m_port, status)) {
        failBegin();
    }
}

void SMPort::endCheckedBlock(StatusRecord status) {
    if (hasAccessory()) {
        endAccessory(status);
        return;
    }
    bool ok = false;
    if (p_blePort) {
        OnyxPrinterStatus_2 level2;
        // Passed on just before ending, so a change made since the port opened still counts.
        p_blePort->setEndCheckedBlockTimeoutMillis(m_endCheckedBlockTimeoutMillis);
        ok = p_blePort->endCheckedBlock(level2, uint8_t(m_endCheckedBlockTimeoutMillis & 0xFF));
        if (ok) {
            ConvertPrinterStatus(level2, status);
        }
    } else if (m_port && deviceType_ == 2 && !checkedBlockSupport_) {
        ok = GetParsedStatusEx(*m_port, status);
    } else if (m_port) {
        SetEndCheckedBlockTimeoutMillis(*m_port, m_endCheckedBlockTimeoutMillis);
        ok = EndCheckedBlockEx(*m_port, status);
    }
    // Also reached with no transport at all, as ok is then still false.
    if (!ok) {
        throw PortException("Native EndCheckedBlockEx failed");
    }
}

} // namespace printerport
