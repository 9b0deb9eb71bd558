#pragma once

#include "platform/foundation/Bytes.h"
#include "tools/printer-sim/PrinterSim.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace printersim {

// A printer's Bluetooth module as tests script it: the AT command mode ("///", then
// "AT*NAME?" reads and "AT*NAME=value,1" writes, answered with OK or ERROR) and the settings
// commands ESC FS & R/S/W of portable printers.
class BluetoothSettingsModule {
public:
    BluetoothSettingsModule();

    // The interceptor to give the printer.
    Interceptor interceptor();

    // AT values by command name ("AGLN" -> "\"Onyx\""); a name in `failing` answers ERROR.
    void setAt(const std::string& name, const std::string& value);
    void failAt(const std::string& name);
    std::string at(const std::string& name) const;
    std::vector<std::string> atCommands() const;
    bool inCommandMode() const;

    // ESC FS & settings by code: value bytes as the read reply carries them (00 for a setting
    // the printer lacks); a write of the code answers `reply` (30 accepted).
    void setSetting(uint8_t code, const platform::Bytes& value);
    void setWriteReply(uint8_t code, uint8_t reply);
    platform::Bytes setting(uint8_t code) const;
    std::vector<platform::Bytes> settingCommands() const;
    bool stored() const;

private:
    Intercept atCommand(const uint8_t* bytes, size_t length, size_t& used, platform::Bytes& reply);
    Intercept settingsCommand(const uint8_t* bytes, size_t length, size_t& used,
                              platform::Bytes& reply);

    mutable std::mutex mutex_;
    bool commandMode_ = false;
    std::map<std::string, std::string> at_;
    std::set<std::string> failing_;
    std::vector<std::string> atCommands_;
    std::map<uint8_t, platform::Bytes> settings_;
    std::map<uint8_t, uint8_t> writeReplies_;
    std::vector<platform::Bytes> settingCommands_;
    bool stored_ = false;
};

} // namespace printersim
