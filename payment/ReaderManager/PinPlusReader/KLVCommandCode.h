#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace payment {

// A command of the DEZ+ reader: payload byte 0 is the module id, byte 1 the command id.
struct KLVCommandCode {
    uint8_t moduleID;
    uint8_t commandID;
    friend bool operator==(const KLVCommandCode&, const KLVCommandCode&) = default;
};

inline constexpr uint8_t KLVModuleReader = 0x01;
inline constexpr uint8_t KLVModuleSystem = 0x02;
inline constexpr uint8_t KLVModuleLinkStatus = 0x80;
inline constexpr uint8_t KLVModuleUnsolicited = 0x81;

inline constexpr KLVCommandCode KLVCommandDeviceInformation{KLVModuleReader, 1};
inline constexpr KLVCommandCode KLVCommandCardStatus{KLVModuleReader, 4};
inline constexpr KLVCommandCode KLVCommandCardWait{KLVModuleReader, 5};
inline constexpr KLVCommandCode KLVCommandDisplayText{KLVModuleReader, 11};
inline constexpr KLVCommandCode KLVCommandShutdown{KLVModuleReader, 14};
inline constexpr KLVCommandCode KLVCommandSetComParameters{KLVModuleReader, 16};
// Relayed for the gateway; the EMV state machine recognises its reply.
inline constexpr KLVCommandCode KLVCommandReader17{KLVModuleReader, 17};
inline constexpr KLVCommandCode KLVCommandEcho{KLVModuleReader, 254};
// Sent by the reader manager after a not-allowed status.
inline constexpr KLVCommandCode KLVCommandSystem2{KLVModuleSystem, 2};
inline constexpr KLVCommandCode KLVCommandFirmwareSignature{KLVModuleSystem, 8};
inline constexpr KLVCommandCode KLVCommandFirmwareChunk{KLVModuleSystem, 9};
// Acknowledgements (data 00 00) and negative acknowledgements (data FF F8).
inline constexpr KLVCommandCode KLVCommandLinkStatus{KLVModuleLinkStatus, 1};
// A reader message that completes the pending command whatever its sequence number.
inline constexpr KLVCommandCode KLVCommandLinkCompletion{KLVModuleLinkStatus, 0};
// Byte 2 of the payload is the message id.
inline constexpr KLVCommandCode KLVCommandUnsolicitedMessage{KLVModuleUnsolicited, 1};

// The time-outs the callers of these commands use.
using KLVSeconds = std::chrono::duration<double>;
inline constexpr KLVSeconds KLVTimeoutDeviceInformation{5};
inline constexpr KLVSeconds KLVTimeoutDisplayText{2};
inline constexpr KLVSeconds KLVTimeoutShutdown{1};
inline constexpr KLVSeconds KLVTimeoutSetComParameters{5};
inline constexpr KLVSeconds KLVTimeoutSetComParametersSpeedNegotiation{4};
inline constexpr KLVSeconds KLVTimeoutEcho{15};
inline constexpr KLVSeconds KLVTimeoutSystem2{3};
inline constexpr KLVSeconds KLVTimeoutFirmwareSignature{10};
inline constexpr KLVSeconds KLVTimeoutFirmwareChunk{5};

// The header word holds the payload length in 14 bits.
inline constexpr size_t KLVMaximumPayloadLength = 0x3FFF;

} // namespace payment
