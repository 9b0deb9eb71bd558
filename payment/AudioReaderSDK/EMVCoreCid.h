#pragma once

namespace payment {

// The EMV message channel on command type 2: encrypted and plain payloads.
enum EMVChannelSubCommand : int {
    EMVChannel_Encrypted = 0x20,
    EMVChannel_Plain = 0x21,
};

// The CIDs of the reader core's own messages (plain, no CRC).
enum EMVCoreCid : int {
    EMVCoreCid_Configuration = 3,
    EMVCoreCid_CardStatus = 5,
    EMVCoreCid_CardEMVReset = 6,
    EMVCoreCid_CardReset = 7,
    EMVCoreCid_CardPowerOff = 8,
    EMVCoreCid_WaitForCard = 9,
    EMVCoreCid_Checksum = 10,
};

} // namespace payment
