#pragma once

#include <cstddef>
#include <cstdint>

namespace payment {

// Reader commands of the smart-card slot and the financial card reads (type 2), and the system
// commands (type 1) of the head self-test and random numbers.
namespace asccard {

inline constexpr uint8_t kTypeSystem = 1;
inline constexpr uint8_t kTypeCard = 2;

enum : uint8_t {
    kEnableSlot = 0x01,
    kPowerOff = 0x02,
    kPowerOn = 0x03,
    kEncryptedCAPDU = 0x06,
    kFinancialRead = 0x07,
    kMaskedData = 0x08,
};

enum : uint8_t {
    kHeadTest = 0xFD,
    kRandom = 0xFE,
};

// What the reader puts in front of an encrypted C-APDU and of the card's reply to it.
inline constexpr size_t kApduPrefix = 2;

} // namespace asccard

} // namespace payment
