/*
 * Answers one unprotected request payload from the state of a DezDevice and stores there what the
 * host's commands set. answerRequest makes sure the module and command bytes are present and picks
 * a handler by module; the handler checks the rest of the request, and response builds the reply
 * around a status word. The parsers return nothing for a malformed request, so displayed lines and
 * parameters change only once the whole request has been read. No lock is taken here: the caller
 * must keep two threads from using one device at once.
 */
#include "tools/dez-reader-sim/DezDevice.h"

#include "payment/ReaderManager/PinPlusReader/KLVCommandCode.h"
#include "payment/ReaderManager/PinPlusReader/KLVCommandPayloadResponse.h"
#include "payment/ReaderManager/PinPlusReader/KLVStatusWord.h"

#include <optional>

namespace dezsim {

namespace {

// Fills from the last byte backwards, so a value too wide for the width loses its high bytes.
// bigEndian(0x4300, 2) gives 43 00.
platform::Bytes bigEndian(uint64_t value, size_t width) {
    platform::Bytes bytes(width);
    for (size_t i = width; i-- > 0; value >>= 8) {
        bytes[i] = uint8_t(value);
    }
    return bytes;
}

// Puts the status word, high byte first, ahead of the result: kStatusBadData starts the data with
// FF 01. The request must hold at least two bytes, as its module and command are repeated in the
// reply. The fallback calls itself at most once, because the second call has an empty result.
platform::Bytes response(const platform::Bytes& request, uint16_t status,
                         const platform::Bytes& result = {}) {
    platform::Bytes data;
    data.reserve(result.size() + 2);
    data.push_back(uint8_t(status >> 8));
    data.push_back(uint8_t(status));
    data.insert(data.end(), result.begin(), result.end());
    auto payload =
        payment::KLVCommandPayloadResponse::payloadDataWithCommandID(request[1], request[0], data);
    if (payload) {
        return payload->payloadData();
    }
    // A result too long for one frame is refused; a request with a command id of 0 gets none.
    return result.empty() ? platform::Bytes{} : response(request, kStatusBadData);
}

// Values a reader of this kind plausibly reports; the terminal serial number is stored four
// times over, as the host divides it by four.
std::map<uint8_t, platform::Bytes> standardInformation() {
    return {
        {0xC1, {0x02, 0x05, 0x00, 0x11}},
        {0xC2, {0x04, 0x03, 0x00, 0x01}},
        {0xC3, {0x04, 0x03, 0x0A, 0x02}},
        {0xC4, {'D', 'Z', 20, 26, 'C', 'E', 'M', 'V'}},
        {0xC5, {0x05, 0x21, 0x00, 0x42, 0x17}},
        {0xC6, {0x0D, 0xE2, 0x01, 0x00}},
        {0xC7, bigEndian(4 * 100000004217ULL, 8)},
        {0xC8, {'T', 'X', 20, 26}},
        {0xC9, {0x01}},
        {0xCA, {0x00, 0x04}},
        {0xCB, {0x01}},
        {0xCC, {0x55}},
        {0xCD, {0x2C, 0x01}},
        {0xCE, {0x01, 0x04, 0x02, 0x00}},
        {0xCF, {0x07}},
    };
}

// The bytes after the command are the tags wanted, answered in the order asked, and a tag asked
// for twice is answered twice. Tag C9 with its standard value adds C9 01 01. Without a known tag
// the reply is still a success, with an empty result.
platform::Bytes deviceInformation(const DezDevice& device, const platform::Bytes& request) {
    platform::Bytes tlv;
    for (size_t i = 2; i < request.size(); ++i) {
        auto found = device.information.find(request[i]);
        // The length goes out as a single byte below 0x80, so a longer value is left out like an
        // unknown tag.
        if (found == device.information.end() || found->second.size() >= 0x80) {
            continue;
        }
        tlv.push_back(found->first);
        tlv.push_back(uint8_t(found->second.size()));
        tlv.insert(tlv.end(), found->second.begin(), found->second.end());
    }
    return response(request, payment::KLVStatusSuccess, tlv);
}

// A chip card gives 0x0100 | 0x0200 | 0x4000 = 0x4300, a magnetic stripe card 0x8000 and no card
// 0.
uint16_t cardStatusWord(Card card) {
    switch (card) {
    case Card::Chip:
        return kCardAvailable | kCardPowered | kCardChip;
    case Card::MagneticStripe:
        return kCardMagneticStripe;
    case Card::None:
        break;
    }
    return 0;
}

// Card wait does not wait: it is answered at once from the card set in the device. It differs from
// card status only without a card, when it reports a failure, still followed by the word 00 00.
platform::Bytes cardReply(const DezDevice& device, const platform::Bytes& request) {
    uint16_t word = cardStatusWord(device.card);
    bool waitedInVain =
        request[1] == payment::KLVCommandCardWait.commandID && device.card == Card::None;
    uint16_t status = waitedInVain ? payment::KLVStatusCardWaitFailure : payment::KLVStatusSuccess;
    return response(request, status, bigEndian(word, 2));
}

// Echo data: the answer's length (big-endian), then bytes the answer repeats to that length.
platform::Bytes echo(const platform::Bytes& request) {
    if (request.size() < 4) {
        return response(request, kStatusBadData);
    }
    // The shift binds tighter than the or, so 01 00 reads as 256. The length can reach 65535;
    // response turns a result that does not fit a frame into kStatusBadData.
    size_t length = size_t(request[2]) << 8 | request[3];
    platform::Bytes pattern(request.begin() + 4, request.end());
    platform::Bytes result(length, 0);
    // Length 5 with the pattern AA BB gives AA BB AA BB AA. An empty pattern leaves the zeros, and
    // testing for it also keeps the modulo from dividing by zero.
    for (size_t i = 0; i < length && !pattern.empty(); ++i) {
        result[i] = pattern[i % pattern.size()];
    }
    return response(request, payment::KLVStatusSuccess, result);
}

// Display data: seconds, two flags, the line count, then per line 00, length with the
// terminator, the text, 00, FF and the line's position byte.
std::optional<std::vector<std::string>> displayLines(const platform::Bytes& request) {
    // Module, command, seconds, two flags and the line count make six bytes, so the first line
    // starts at 6.
    if (request.size() < 6) {
        return std::nullopt;
    }
    std::vector<std::string> lines;
    size_t at = 6;
    for (int line = 0; line < request[5]; ++line) {
        // `at` never passes the end of the request, so the unsigned subtraction cannot wrap. A
        // length of 0 is refused because it must count the terminator; taking 1 from it would
        // wrap.
        if (request.size() - at < 2 || request[at] != 0x00 || request[at + 1] == 0) {
            return std::nullopt;
        }
        size_t textLength = size_t(request[at + 1]) - 1;
        at += 2;
        // For 00 03 'H' 'i' 00 FF and a position byte, the text length is 2 and five bytes must
        // remain after the length: the text, 00, FF and the position. The position byte has to be
        // there, but its value is not checked.
        if (request.size() - at < textLength + 3 || request[at + textLength] != 0x00 ||
            request[at + textLength + 1] != 0xFF) {
            return std::nullopt;
        }
        lines.emplace_back(request.begin() + long(at), request.begin() + long(at + textLength));
        at += textLength + 3;
    }
    // Bytes left over after the counted lines make the whole request malformed.
    if (at != request.size()) {
        return std::nullopt;
    }
    return lines;
}

// A malformed request leaves the lines and seconds of the previous one in place.
platform::Bytes displayText(DezDevice& device, const platform::Bytes& request) {
    auto lines = displayLines(request);
    if (!lines) {
        return response(request, kStatusBadData);
    }
    device.displayedLines = std::move(*lines);
    device.displaySeconds = request[2];
    return response(request, payment::KLVStatusSuccess);
}

// Communication parameters: E1, the length of what follows, then elements C1 04 and a
// big-endian 32-bit value.
std::optional<std::vector<uint32_t>> parameterValues(const platform::Bytes& request) {
    // The length byte must cover exactly the rest of the request. E1 06 C1 04 00 00 25 80 holds
    // one value, 0x2580 = 9600. E1 00 is accepted and gives an empty list.
    if (request.size() < 4 || request[2] != 0xE1 || request[3] != request.size() - 4) {
        return std::nullopt;
    }
    std::vector<uint32_t> values;
    for (size_t at = 4; at < request.size(); at += 6) {
        if (request.size() - at < 6 || request[at] != 0xC1 || request[at + 1] != 4) {
            return std::nullopt;
        }
        uint32_t value = 0;
        for (size_t i = 2; i < 6; ++i) {
            value = value << 8 | request[at + i];
        }
        values.push_back(value);
    }
    return values;
}

// The new values replace the whole earlier list; they are not merged into it.
platform::Bytes communicationParameters(DezDevice& device, const platform::Bytes& request) {
    auto values = parameterValues(request);
    if (!values) {
        return response(request, kStatusBadData);
    }
    device.communicationParameters = std::move(*values);
    return response(request, payment::KLVStatusSuccess);
}

// The session check comes before the command is looked at, so during a protected session even an
// unknown command gets KLVStatusNotAllowed and nothing in the device changes.
platform::Bytes readerCommand(DezDevice& device, const platform::Bytes& request) {
    payment::KLVCommandCode code{request[0], request[1]};
    if (device.inProtectedSession) {
        return response(request, payment::KLVStatusNotAllowed);
    }
    if (code == payment::KLVCommandDeviceInformation) {
        return deviceInformation(device, request);
    }
    if (code == payment::KLVCommandCardStatus || code == payment::KLVCommandCardWait) {
        return cardReply(device, request);
    }
    if (code == payment::KLVCommandDisplayText) {
        return displayText(device, request);
    }
    // A shutdown is only counted; the device goes on answering afterwards.
    if (code == payment::KLVCommandShutdown) {
        ++device.shutdowns;
        return response(request, payment::KLVStatusSuccess);
    }
    if (code == payment::KLVCommandSetComParameters) {
        return communicationParameters(device, request);
    }
    if (code == payment::KLVCommandEcho) {
        return echo(request);
    }
    return response(request, kStatusUnknownCommand);
}

// Works during a protected session too, since the request that ends the session arrives here. A
// system command not named below changes nothing and is answered with success.
platform::Bytes systemCommand(DezDevice& device, const platform::Bytes& request) {
    payment::KLVCommandCode code{request[0], request[1]};
    platform::Bytes data(request.begin() + 2, request.end());
    if (code == payment::KLVCommandFirmwareSignature) {
        device.firmwareSignature = std::move(data);
        return response(request, device.signatureStatus);
    }
    if (code == payment::KLVCommandFirmwareChunk) {
        // The status is looked up before the chunk is stored, so the first chunk has position 0. A
        // chunk given a failure status is stored all the same, and the next one takes the next
        // position.
        auto status = device.chunkStatus.find(device.firmwareChunks.size());
        device.firmwareChunks.push_back(std::move(data));
        return response(request, status == device.chunkStatus.end() ? payment::KLVStatusSuccess
                                                                    : status->second);
    }
    // Leaving protected mode is taken as given.
    if (code == payment::KLVCommandSystem2) {
        device.inProtectedSession = false;
    }
    return response(request, payment::KLVStatusSuccess);
}

} // namespace

DezDevice::DezDevice() : information(standardInformation()) {}

// The size check lets the handlers read the module and command bytes unchecked. An empty return
// means no answer, and DezReader then sends none.
platform::Bytes answerRequest(DezDevice& device, const platform::Bytes& request) {
    if (request.size() < 2) {
        return {};
    }
    if (request[0] == payment::KLVModuleReader) {
        return readerCommand(device, request);
    }
    if (request[0] == payment::KLVModuleSystem) {
        return systemCommand(device, request);
    }
    return response(request, kStatusUnknownCommand);
}

} // namespace dezsim
