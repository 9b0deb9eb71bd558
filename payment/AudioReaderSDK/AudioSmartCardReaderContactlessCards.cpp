#include "payment/AudioReaderSDK/ASCTrace.h"
#include "payment/AudioReaderSDK/AudioSmartCardReader.h"
#include "payment/AudioReaderSDK/ContactlessResults.h"
#include "payment/AudioReaderSDK/contactless/Iso14443.h"
#include "payment/AudioReaderSDK/contactless/Iso15693.h"
#include "payment/AudioReaderSDK/contactless/Mifare.h"
#include "payment/AudioReaderSDK/contactless/RC663Link.h"
#include "payment/AudioReaderSDK/contactless/StSri.h"
#include "platform/foundation/SecureZero.h"

namespace payment {

namespace {

constexpr size_t kMifareKeySize = 6;
constexpr size_t kUltralightCKeySize = 16;
constexpr int kMifareBlock = 16;
constexpr int kUltralightPage = 4;
constexpr int kKeyIndexes = 8;
constexpr int kTypeUltralight = 4;
constexpr int kTypeUltralightC = 5;
constexpr size_t kMaxApduData = 255;
constexpr size_t kMaxTransceiveData = 279;

std::optional<platform::Error> keyError(const std::optional<platform::Bytes>& key, size_t size,
                                        std::string_view message) {
    if (!key || key->size() != size) {
        return contactlessArgumentError(message);
    }
    return std::nullopt;
}

std::optional<platform::Error> mifareKeyTypeError(char type) {
    if (type != 'A' && type != 'B') {
        return contactlessArgumentError("Key type can be A or B");
    }
    return std::nullopt;
}

// The library's error, with how many bytes went onto the card before it.
platform::Error partialWriteError(int result, int written) {
    if (written == 0) {
        return contactlessLibraryError(result);
    }
    return PREFIX_makeError(result, "%@ (%@ bytes were written before it)",
                            {PREFIX_getErrorDescription(result), std::to_string(written)});
}

int slotType(int card) {
    const auto slot = rfGetCardSlot(card);
    return slot ? slot->type : 0;
}

// `count` reads of `size` bytes each. A failure on any of them fails the whole read: bytes
// of a card cut short are not the card's data, and the caller must not take them for it.
platform::Result<platform::Bytes> readChunks(int count, int size,
                                             const std::function<int(int, uint8_t*)>& readOne) {
    platform::Bytes data;
    for (int i = 0; i < count; ++i) {
        platform::Bytes chunk(static_cast<size_t>(size));
        const int result = readOne(i, chunk.data());
        if (result != 0) {
            platform::secureZero(chunk);
            platform::secureZero(data);
            return contactlessLibraryError(result);
        }
        data.insert(data.end(), chunk.begin(), chunk.end());
        platform::secureZero(chunk);
    }
    return data;
}

// The data in chunks of `size` bytes. A failure on any chunk fails the write, so a card left
// half written is never reported as written; the error says how far the write got.
platform::Result<int> writeChunks(const platform::Bytes& data, int size,
                                  const std::function<int(int, const uint8_t*)>& writeOne) {
    const int chunks = static_cast<int>(data.size()) / size;
    for (int i = 0; i < chunks; ++i) {
        const int result = writeOne(i, data.data() + static_cast<ptrdiff_t>(i) * size);
        if (result != 0) {
            return partialWriteError(result, i * size);
        }
    }
    return static_cast<int>(data.size());
}

platform::Result<platform::Bytes> answerOf(int result, platform::Bytes& buffer, int length) {
    if (result != 0) {
        platform::secureZero(buffer);
        return contactlessLibraryError(result);
    }
    buffer.resize(static_cast<size_t>(std::clamp(length, 0, static_cast<int>(buffer.size()))));
    return buffer;
}

} // namespace

platform::Result<void>
AudioSmartCardReader::mfAuthByKey(int card, char type, int address,
                                  const std::optional<platform::Bytes>& key) {
    if (auto error = keyError(key, kMifareKeySize, "Key is invalid")) {
        return *error;
    }
    if (auto error = mifareKeyTypeError(type)) {
        return *error;
    }
    return onCard(card, [&] { return payment::mfAuth(card, type, address, key->data()); });
}

platform::Result<void>
AudioSmartCardReader::mfStoreKeyIndex(int keyIndex, char type,
                                      const std::optional<platform::Bytes>& key) {
    if (auto error = keyError(key, kMifareKeySize, "Key is invalid")) {
        return *error;
    }
    if (auto error = mifareKeyTypeError(type)) {
        return *error;
    }
    if (outsideRange(keyIndex, 0, kKeyIndexes - 1)) {
        return contactlessArgumentError("Key index can be from 0 to 7");
    }
    useForContactless();
    return contactlessDone(payment::mfLoadKey(keyIndex, type, key->data()));
}

platform::Result<void> AudioSmartCardReader::mfAuthByStoredKey(int card, char type, int address,
                                                               int keyIndex) {
    if (auto error = mifareKeyTypeError(type)) {
        return *error;
    }
    if (outsideRange(keyIndex, 0, kKeyIndexes - 1)) {
        return contactlessArgumentError("Key index can be from 0 to 7");
    }
    return onCard(card, [&] { return payment::mfAuthByLoadedKey(card, type, address, keyIndex); });
}

platform::Result<platform::Bytes> AudioSmartCardReader::mfRead(int card, int address, int length) {
    if (auto error = contactlessSlotError(card)) {
        return *error;
    }
    if (outsideRange(address, 0, 255)) {
        return contactlessArgumentError("Address number is invalid");
    }
    if (length < 0 || length % kMifareBlock != 0) {
        return contactlessArgumentError("Invalid length specified, it can only be mutiple of 16");
    }
    useForContactless();
    const int type = slotType(card);
    const int step = type == kTypeUltralight || type == kTypeUltralightC ? 4 : 1;
    return readChunks(length / kMifareBlock, kMifareBlock, [&](int i, uint8_t* out) {
        return payment::mfRead16(card, address + i * step, out);
    });
}

platform::Result<int> AudioSmartCardReader::mfWrite(int card, int address,
                                                    const std::optional<platform::Bytes>& data) {
    if (auto error = contactlessSlotError(card)) {
        return *error;
    }
    if (!data) {
        return contactlessArgumentError("Data block is invalid");
    }
    if (outsideRange(address, 0, 255)) {
        return contactlessArgumentError("Address number is invalid");
    }
    const int type = slotType(card);
    const bool pages = type == kTypeUltralight || type == kTypeUltralightC;
    const int chunk = pages ? kUltralightPage : kMifareBlock;
    if (data->size() % static_cast<size_t>(chunk) != 0) {
        return contactlessArgumentError("Data block is invalid");
    }
    useForContactless();
    return writeChunks(*data, chunk, [&](int i, const uint8_t* bytes) {
        return pages ? payment::mfWrite4(card, address + i, bytes)
                     : payment::mfWrite16(card, address + i, bytes);
    });
}

platform::Result<void>
AudioSmartCardReader::mfUlcSetKey(int card, const std::optional<platform::Bytes>& key) {
    if (auto error = keyError(key, kUltralightCKeySize, "Key block is invalid")) {
        return *error;
    }
    return onCard(card, [&] { return payment::mfUlcSetKey(card, key->data()); });
}

platform::Result<void>
AudioSmartCardReader::mfUlcAuthByKey(int card, const std::optional<platform::Bytes>& key) {
    if (auto error = keyError(key, kUltralightCKeySize, "Key block is invalid")) {
        return *error;
    }
    return onCard(card, [&] { return payment::mfUlcAuth(card, key->data()); });
}

platform::Result<platform::Bytes> AudioSmartCardReader::iso15693Read(int card, int startBlock,
                                                                     int length) {
    if (auto error = blockReadError(card, startBlock, length)) {
        return *error;
    }
    useForContactless();
    const int size = *contactlessBlockSize(card);
    int blocks = length / size;
    platform::Bytes data(static_cast<size_t>(length));
    const int result = payment::iso15Read(card, startBlock, &blocks, data.data());
    return answerOf(result, data, blocks * size);
}

platform::Result<int>
AudioSmartCardReader::iso15693Write(int card, int startBlock,
                                    const std::optional<platform::Bytes>& data) {
    if (auto error = blockWriteError(card, startBlock, data, "Data block is invalid")) {
        return *error;
    }
    useForContactless();
    const int size = *contactlessBlockSize(card);
    int blocks = static_cast<int>(data->size()) / size;
    const int result = payment::iso15Write(card, startBlock, &blocks, data->data());
    if (result != 0) {
        return partialWriteError(result, blocks * size);
    }
    return static_cast<int>(data->size());
}

platform::Result<platform::Bytes>
AudioSmartCardReader::iso15693GetBlocksSecurityStatus(int card, int startBlock, int nBlocks) {
    if (auto error = contactlessSlotError(card)) {
        return *error;
    }
    if (outsideRange(startBlock, 0, 255)) {
        return contactlessArgumentError("Block number is invalid");
    }
    if (outsideRange(nBlocks, 1, 256)) {
        return contactlessInvalidArgument("nBlocks");
    }
    useForContactless();
    platform::Bytes status(kRFReplyCapacity);
    const int result =
        payment::iso15GetBlocksSecurityStatus(card, startBlock, nBlocks, status.data());
    if (result < 0) {
        return contactlessLibraryError(result);
    }
    status.resize(static_cast<size_t>(std::min(result, nBlocks)));
    return status;
}

platform::Result<void> AudioSmartCardReader::iso15693LockBlock(int card, int block) {
    if (auto error = contactlessSlotError(card)) {
        return *error;
    }
    if (outsideRange(block, 0, 255)) {
        return contactlessArgumentError("Block number is invalid");
    }
    useForContactless();
    return contactlessDone(payment::iso15LockBlock(card, block));
}

platform::Result<void> AudioSmartCardReader::iso15693WriteAFI(int card, uint8_t afi) {
    return onCard(card, [&] { return payment::iso15WriteAFI(card, afi); });
}

platform::Result<void> AudioSmartCardReader::iso15693LockAFI(int card) {
    return onCard(card, [&] { return payment::iso15LockAFI(card); });
}

platform::Result<void> AudioSmartCardReader::iso15693WriteDSFID(int card, uint8_t dsfid) {
    return onCard(card, [&] { return payment::iso15WriteDSFID(card, dsfid); });
}

platform::Result<void> AudioSmartCardReader::iso15693LockDSFID(int card) {
    return onCard(card, [&] { return payment::iso15LockDSFID(card); });
}

platform::Result<platform::Bytes> AudioSmartCardReader::iso14GetATS(int card) {
    if (auto error = contactlessSlotError(card)) {
        return *error;
    }
    useForContactless();
    platform::Bytes ats(kRFReplyCapacity);
    int length = 0;
    const int result = payment::iso14GetATS(card, ats.data(), &length);
    return answerOf(result, ats, length);
}

platform::Result<platform::Bytes>
AudioSmartCardReader::iso14APDU(int card, uint8_t cla, uint8_t ins, uint8_t p1, uint8_t p2,
                                const std::optional<platform::Bytes>& data, uint16_t* apduResult) {
    if (auto error = contactlessSlotError(card)) {
        return *error;
    }
    // Lc is one byte.
    if (data && data->size() > kMaxApduData) {
        return contactlessInvalidArgument("data");
    }
    useForContactless();
    platform::Bytes response(kRFReplyCapacity);
    int length = 0;
    const platform::Bytes command = data.value_or(platform::Bytes{});
    const int result =
        payment::iso14APDU(card, cla, ins, p1, p2, command.data(), static_cast<int>(command.size()),
                           response.data(), &length, apduResult);
    if (result != 0) {
        PREFIX_LOG("APDU failed! %d", result);
    } else {
        PREFIX_LOG("APDU response");
    }
    return answerOf(result, response, length);
}

platform::Result<platform::Bytes>
AudioSmartCardReader::iso14BTranscieve(int card, const std::optional<platform::Bytes>& data) {
    if (auto error = contactlessSlotError(card)) {
        return *error;
    }
    // The block's PCB byte goes in front of the data in one frame.
    if (data && data->size() > kMaxTransceiveData) {
        return contactlessInvalidArgument("data");
    }
    useForContactless();
    platform::Bytes answer(kRFReplyCapacity);
    int length = 0;
    const platform::Bytes frame = data.value_or(platform::Bytes{});
    int result = payment::iso14BTransieve(card, frame.data(), static_cast<int>(frame.size()),
                                          answer.data(), &length);
    if (result != 0) {
        PREFIX_LOG("iso14BTransieve failed! %d", result);
    } else {
        PREFIX_LOG("iso14BTransieve response");
    }
    // Success without a byte of answer is no answer.
    if (result == 0 && length <= 0) {
        result = kRFTimeout;
    }
    return answerOf(result, answer, length);
}

platform::Result<platform::Bytes> AudioSmartCardReader::stSRIRead(int card, int address,
                                                                  int length) {
    if (auto error = blockReadError(card, address, length)) {
        return *error;
    }
    useForContactless();
    const int size = *contactlessBlockSize(card);
    return readChunks(length / size, size, [&](int i, uint8_t* out) {
        return payment::stSRIReadBlock(card, address + i, out);
    });
}

platform::Result<int> AudioSmartCardReader::stSRIWrite(int card, int address,
                                                       const std::optional<platform::Bytes>& data) {
    if (auto error =
            blockWriteError(card, address, data,
                            "Invalid length specified, it can only be mutiple of block size")) {
        return *error;
    }
    useForContactless();
    return writeChunks(*data, *contactlessBlockSize(card), [&](int i, const uint8_t* bytes) {
        return payment::stSRIWriteBlock(card, address + i, bytes);
    });
}

} // namespace payment
