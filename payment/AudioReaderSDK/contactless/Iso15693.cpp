#include "payment/AudioReaderSDK/contactless/Iso15693.h"
#include "payment/AudioReaderSDK/contactless/RFCardFrame.h"

#include "platform/foundation/SecureZero.h"

#include <algorithm>

namespace payment {

namespace {

constexpr uint8_t kFlags = 0x22;      // addressed, high data rate
constexpr uint8_t kOptionFlag = 0x40; // writes of cards that answer only with it
constexpr uint8_t kReadSingleBlock = 0x20;
constexpr uint8_t kWriteSingleBlock = 0x21;
constexpr uint8_t kLockBlock = 0x22;
constexpr uint8_t kWriteAfi = 0x27;
constexpr uint8_t kLockAfi = 0x28;
constexpr uint8_t kWriteDsfid = 0x29;
constexpr uint8_t kLockDsfid = 0x2A;
constexpr uint8_t kGetSystemInformation = 0x2B;
constexpr uint8_t kGetSecurityStatus = 0x2C;
constexpr size_t kAnswerDataOffset = 10; // response flags, information flags, UID

// Sends flags, command, the slot's UID and the parameters; the slot must exist.
int send(const RFCardSlot& card, uint8_t flags, uint8_t command,
         std::initializer_list<uint8_t> parameters, const uint8_t* data = nullptr,
         size_t dataLength = 0) {
    auto frame = rc663::cardFrame(
        {flags, command}, {{card.identifier.data(), static_cast<size_t>(card.identifierLength)},
                           {parameters.begin(), parameters.size()},
                           {data, data != nullptr ? dataLength : 0}});
    return rc663::sendCardFrame(card.kind, frame);
}

// A command whose answer is only checked for success.
int simpleCommand(int slot, uint8_t command, std::initializer_list<uint8_t> parameters) {
    auto card = rfGetCardSlot(slot);
    return card ? send(*card, kFlags, command, parameters) : kRFInvalidParameter;
}

// Write AFI or DSFID: a one-byte answer at least; success stores the value.
template <typename Store> int writeByte(int slot, uint8_t command, uint8_t value, Store store) {
    int result = simpleCommand(slot, command, {value});
    if (result != kRFOk) {
        return result;
    }
    if (rfReplyData().empty()) {
        return kRFTimeout;
    }
    rc663::updateSlot(slot, [&](RFCardSlot& card) { store(card, value); });
    return kRFOk;
}

struct SystemInformation {
    uint8_t dsfid = 0;
    uint8_t afi = 0;
    int nBlocks = 0;
    int blockSize = 4;
};

// Reads the fields the information flags announce; nothing when the answer ends before them.
std::optional<SystemInformation> parseSystemInformation(const std::vector<uint8_t>& answer) {
    SystemInformation information;
    uint8_t flags = answer[1];
    size_t position = kAnswerDataOffset;
    size_t needed =
        position + ((flags & 0x01) ? 1 : 0) + ((flags & 0x02) ? 1 : 0) + ((flags & 0x04) ? 2 : 0);
    if (answer.size() < needed) {
        return std::nullopt;
    }
    if (flags & 0x01) {
        information.dsfid = answer[position++];
    }
    if (flags & 0x02) {
        information.afi = answer[position++];
    }
    if (flags & 0x04) {
        information.nBlocks = answer[position] + 1;
        information.blockSize = (answer[position + 1] & 0x1F) + 1;
    }
    return information;
}

// Reads one block into `output` (block-size bytes).
int readBlock(const RFCardSlot& card, int block, uint8_t* output) {
    int result = send(card, kFlags, kReadSingleBlock, {static_cast<uint8_t>(block)});
    if (result != kRFOk) {
        return result;
    }
    auto answer = rfReplyData();
    // A block shorter than the card's block size would leave stale bytes in the output.
    if (answer.size() < 2 || answer.size() - 1 < static_cast<size_t>(card.blockSize)) {
        return kRFTimeout;
    }
    std::copy(answer.begin() + 1, answer.begin() + 1 + card.blockSize, output);
    platform::secureZero(answer);
    return kRFOk;
}

// Writes one block; without the Option flag first, then once with it, which the slot keeps.
int writeBlock(int slot, int block, const uint8_t* data) {
    auto card = rfGetCardSlot(slot);
    auto flags = [&card] {
        return static_cast<uint8_t>(kFlags | ((card->optionFlag & 1) ? kOptionFlag : 0));
    };
    auto size = static_cast<size_t>(card->blockSize);
    int result = send(*card, flags(), kWriteSingleBlock, {static_cast<uint8_t>(block)}, data, size);
    if (result != kRFOk && (card->optionFlag & 1) == 0) {
        rc663::updateSlot(slot, [](RFCardSlot& stored) { stored.optionFlag |= 1; });
        card->optionFlag |= 1;
        result = send(*card, flags(), kWriteSingleBlock, {static_cast<uint8_t>(block)}, data, size);
    }
    if (result == kRFTimeout && (card->optionFlag & 1) != 0) {
        // With the Option flag the card may write without answering: the block tells.
        std::vector<uint8_t> stored(size);
        result = readBlock(*card, block, stored.data());
        if (result == kRFOk) {
            size_t compared = std::min<size_t>(4, size);
            result = std::equal(stored.begin(), stored.begin() + static_cast<long>(compared), data)
                         ? kRFOk
                         : kRFCommandFailed;
        }
        platform::secureZero(stored);
    }
    return result;
}

} // namespace

int iso15InitCard(int slot) {
    auto card = rfGetCardSlot(slot);
    if (!card) {
        return 0;
    }
    int n = card->identifierLength;
    if (n >= 3 && card->identifier[static_cast<size_t>(n - 2)] == 0x16 &&
        card->identifier[static_cast<size_t>(n - 3)] == 0x20) {
        rc663::updateSlot(slot, [](RFCardSlot& stored) {
            stored.AFI = 0;
            stored.DSFID = 0;
            stored.blockSize = 0;
            stored.nBlocks = 0;
        });
        return 1;
    }
    return iso15GetSystemInformation(slot) == kRFOk ? 1 : 0;
}

int iso15GetSystemInformation(int slot) {
    int result = simpleCommand(slot, kGetSystemInformation, {});
    if (result != kRFOk) {
        return result;
    }
    auto answer = rfReplyData();
    if (answer.size() < 2) {
        return kRFTimeout;
    }
    auto information = parseSystemInformation(answer);
    if (!information) {
        return kRFTimeout;
    }
    rc663::updateSlot(slot, [&information](RFCardSlot& card) {
        card.DSFID = information->dsfid;
        card.AFI = information->afi;
        card.nBlocks = information->nBlocks;
        card.blockSize = information->blockSize;
    });
    return kRFOk;
}

int iso15Read(int slot, int startBlock, int* count, uint8_t* output) {
    auto card = rfGetCardSlot(slot);
    if (!card || count == nullptr || output == nullptr) {
        return kRFInvalidParameter;
    }
    int result = kRFOk;
    int read = 0;
    // A failed block ends the read: the blocks before it are good, the failure is reported.
    while (read < *count && result == kRFOk) {
        result = readBlock(*card, startBlock + read, output + read * card->blockSize);
        read += result == kRFOk ? 1 : 0;
    }
    *count = read;
    return result;
}

int iso15Write(int slot, int startBlock, int* count, const uint8_t* data) {
    auto card = rfGetCardSlot(slot);
    if (!card || count == nullptr || (data == nullptr && *count > 0)) {
        return kRFInvalidParameter;
    }
    int result = kRFOk;
    int written = 0;
    while (written < *count && result == kRFOk) {
        result = writeBlock(slot, startBlock + written, data + written * card->blockSize);
        written += result == kRFOk ? 1 : 0;
    }
    *count = written;
    return result;
}

int iso15LockBlock(int slot, int block) {
    return simpleCommand(slot, kLockBlock, {static_cast<uint8_t>(block)});
}

int iso15WriteAFI(int slot, uint8_t afi) {
    return writeByte(slot, kWriteAfi, afi,
                     [](RFCardSlot& card, uint8_t value) { card.AFI = value; });
}

int iso15LockAFI(int slot) {
    return simpleCommand(slot, kLockAfi, {});
}

int iso15WriteDSFID(int slot, uint8_t dsfid) {
    return writeByte(slot, kWriteDsfid, dsfid,
                     [](RFCardSlot& card, uint8_t value) { card.DSFID = value; });
}

int iso15LockDSFID(int slot) {
    return simpleCommand(slot, kLockDsfid, {});
}

int iso15GetBlocksSecurityStatus(int slot, int firstBlock, int count, uint8_t* output) {
    if (count < 1 || count > 256) {
        return kRFInvalidParameter;
    }
    int result = simpleCommand(slot, kGetSecurityStatus,
                               {static_cast<uint8_t>(firstBlock), static_cast<uint8_t>(count - 1)});
    if (result != kRFOk) {
        return result;
    }
    auto answer = rfReplyData();
    if (answer.size() < 2) {
        return kRFTimeout;
    }
    if (output != nullptr) {
        std::copy(answer.begin() + 1, answer.end(), output);
    }
    return static_cast<int>(answer.size()) - 1;
}

} // namespace payment
