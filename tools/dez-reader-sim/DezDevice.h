#pragma once

#include "platform/foundation/Bytes.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace dezsim {

enum class Card { None, Chip, MagneticStripe };

// Status words of this reader beyond those the host knows by name.
constexpr uint16_t kStatusBadData = 0xFF01;
constexpr uint16_t kStatusUnknownCommand = 0xFF02;

// Card status word bits of the card-wait and card-status replies.
constexpr uint16_t kCardAvailable = 0x0100;
constexpr uint16_t kCardPowered = 0x0200;
constexpr uint16_t kCardChip = 0x4000;
constexpr uint16_t kCardMagneticStripe = 0x8000;

// What the simulated reader is and what the host has made it do.
struct DezDevice {
    DezDevice();

    // Device-information values by tag; a tag asked for and missing here is left out.
    std::map<uint8_t, platform::Bytes> information;
    Card card = Card::None;
    // A protected session the host never ended: reader commands are not allowed until the
    // system module's leave request comes.
    bool inProtectedSession = false;

    // Set by the host's commands.
    std::vector<std::string> displayedLines;
    uint8_t displaySeconds = 0;
    // The values of the communication-parameter elements, in the order received.
    std::vector<uint32_t> communicationParameters;
    int shutdowns = 0;

    // Firmware loading: the signature and the command data of each chunk, as received.
    platform::Bytes firmwareSignature;
    std::vector<platform::Bytes> firmwareChunks;
    // The status words the reader answers them with (by chunk position); success otherwise.
    uint16_t signatureStatus = 0;
    std::map<size_t, uint16_t> chunkStatus;
};

// The response payload (module, command, status word, result) to an unprotected request payload;
// none for a request that cannot be answered (a command id of 0).
platform::Bytes answerRequest(DezDevice& device, const platform::Bytes& request);

} // namespace dezsim
