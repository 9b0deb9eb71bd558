#pragma once

#include "printer-port/NativeTransport.h"

#include <memory>
#include <optional>
#include <string>

namespace printerport {

enum NativePortType : uint32_t { NativePortTCP = 0, NativePortPortableTCP = 1 };

// {type, state}: the transport a native port drives.
struct PortHandle {
    uint32_t type = NativePortTCP;
    std::unique_ptr<NativeTransport> state;
};

// Opens a TCP name ("tcp:" or "TCP:" exactly) as a standard printer, or as a portable one when
// a settings token is "mini" or "portable". None for any other name or when it cannot connect.
std::unique_ptr<PortHandle> OpenPort(const std::string& portName, const std::string& portSettings,
                                     uint32_t ioTimeoutMillis, uint32_t emulation);
bool ClosePort(std::unique_ptr<PortHandle>& handle);

bool ReadPort(PortHandle& h, uint8_t* buffer, uint32_t size, uint32_t& count);
bool WritePort(PortHandle& h, const uint8_t* buffer, uint32_t size, uint32_t& count);
bool GetOnlineStatus(PortHandle& h, bool& online);
// The three below fill the caller's record at its level only when the transport succeeded.
bool GetParsedStatusEx(PortHandle& h, StatusRecord status);
bool BeginCheckedBlockEx(PortHandle& h, StatusRecord status);
bool EndCheckedBlockEx(PortHandle& h, StatusRecord status);
bool RetrieveFirmwareInformation(PortHandle& h);
bool RetrieveDipSwitchInformation(PortHandle& h);
std::optional<std::string> GetFirmwareInformation(const PortHandle& h);
std::optional<std::string> GetDipSwitchInformation(const PortHandle& h, int channel);
int32_t retrieveButtonSecurityTimeout(PortHandle& h);
uint32_t GetEndCheckedBlockTimeoutMillis(const PortHandle& h);
void SetEndCheckedBlockTimeoutMillis(PortHandle& h, uint32_t millis);
bool IsUSBSharing(const PortHandle& h);
bool IsDKAirCash(const PortHandle& h);

// The settings without their "mini"/"portable" tokens, joined with ";", and whether one was there.
struct CleanedSettings {
    std::string settings;
    bool portable = false;
};
CleanedSettings cleanPortSettings(const std::string& portSettings);

} // namespace printerport
