#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The settings a Bluetooth module's AT answers carry. Each reads the answer judgeAtReply gives
// for the setting's query (none when the module gave none) and says none for anything else.
namespace printerport {

// A name (*AGLN, *ADIPS): the text between the first two double quotes of an answer that
// begins with the title.
std::optional<std::string> quotedSetting(const std::optional<std::string>& answer,
                                         const std::string& title);
// Automatic connection from the default client profile (*ADDCP) and the number of remote peers
// (*ADNRP), line ends aside: on for 0 and 1, off for 255 and 0.
std::optional<bool> autoConnectSetting(const std::optional<std::string>& profile,
                                       const std::optional<std::string>& peers);
// The security mode (*AGSM): 1 disabled (0), 4 SSP (1), 2 PIN code (2).
std::optional<int32_t> securitySetting(const std::optional<std::string>& answer);
// The pairing permission (*AGPM): 2 on, 1 off.
std::optional<bool> pairingPermissionSetting(const std::optional<std::string>& answer);
// What follows the quoted name on the first line of an answer that begins with *ADIPS: the
// port settings that are written back unchanged with a new name.
std::optional<std::string> portNameSettingTail(const std::optional<std::string>& answer);

} // namespace printerport
