#pragma once

#include "platform/foundation/Bytes.h"
#include "platform/foundation/Error.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform::bluetooth {

enum class PowerState { Unknown, Resetting, Unsupported, Unauthorized, PoweredOff, PoweredOn };

enum class WriteType { WithResponse, WithoutResponse };

// A write with response may be a long write, which the stack splits itself; only a write
// without response is held to one attribute payload.
inline constexpr size_t kLongWriteLength = 512;

// Property bits of a characteristic, with the values of the attribute protocol.
enum CharacteristicProperty : uint32_t {
    Broadcast = 0x01,
    Read = 0x02,
    WriteWithoutResponse = 0x04,
    Write = 0x08,
    Notify = 0x10,
    Indicate = 0x20,
};

// A service or characteristic of one peripheral. `handle` tells the backend which attribute is
// meant; `uuid` is canonical (see canonicalUuid).
struct Service {
    std::string uuid;
    std::string handle;
};

struct Characteristic {
    std::string uuid;
    std::string handle;
    std::string serviceHandle;
    uint32_t properties = 0;
};

// One advertisement as a scan reports it.
struct Advertisement {
    std::string identifier;
    std::optional<std::string> name;
    // The manufacturer-specific data: the company identifier, least significant byte first,
    // then the company's bytes. Empty when the advertisement carries none.
    Bytes manufacturerData;
    std::vector<std::string> serviceUuids;
    // dBm; 127 when the radio gave no reading.
    int rssi = 127;
};

struct ScanOptions {
    // Report every advertisement of a peripheral, not only its first one per scan.
    bool allowDuplicates = false;
};

struct ConnectOptions {
    // Without a time-out a request stays pending until the peripheral answers or is cancelled.
    std::optional<std::chrono::steady_clock::duration> timeout;
};

// Errors of the central, and of the attribute protocol as the peer reports them.
inline constexpr const char* kErrorDomain = "BluetoothLE";
inline constexpr const char* kAttErrorDomain = "BluetoothATT";
enum ErrorCode : long {
    Unknown = 0,
    InvalidParameters = 1,
    InvalidHandle = 2,
    NotConnected = 3,
    OperationCancelled = 5,
    ConnectionTimeout = 6,
    PeripheralDisconnected = 7,
    ConnectionFailed = 10,
};
inline Error bluetoothError(ErrorCode code, std::string description) {
    return Error(kErrorDomain, code, std::move(description));
}

// 16- and 32-bit UUIDs of the Bluetooth base stand as their short upper-case form ("18F0"),
// every other UUID as its upper-case 128-bit form, so that a filter written either way matches.
std::string canonicalUuid(const std::string& uuid);
// The 128-bit lower-case form ("000018f0-0000-1000-8000-00805f9b34fb").
std::string fullUuid(const std::string& uuid);
bool sameUuid(const std::string& a, const std::string& b);
bool uuidInList(const std::string& uuid, const std::vector<std::string>& list);

} // namespace platform::bluetooth
