/*
 * Runs MIFARE, ISO 15693, ISO 14443 and ST SRI operations on a card in one of the library's slots.
 * Each method checks its arguments, calls useForContactless() so that the library's traffic goes
 * through this reader, and then calls the library's function of the matching kind. Block and page
 * transfers return what was moved before a later failure, so callers must compare the returned
 * size with the one they asked for. Replies of varying length are received in a full-size buffer
 * that answerOf() trims, or wipes on failure.
 */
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
// Compared with the type the library records for a slot. These two types are addressed in 4-byte
// pages, which changes the address step in mfRead and the chunk size in mfWrite.
constexpr int kTypeUltralight = 4;
constexpr int kTypeUltralightC = 5;
constexpr size_t kMaxApduData = 255;
constexpr size_t kMaxTransceiveData = 279;

// Both ends belong to the range: with 0 and 255, the value 255 passes and 256 is outside.
bool outside(int value, int first, int last) {
    return value < first || value > last;
}

// Covers a missing key as well as a wrong size, so callers may dereference the optional once this
// has returned nothing.
std::optional<platform::Error> keyError(const std::optional<platform::Bytes>& key, size_t size,
                                        std::string_view message) {
    if (!key || key->size() != size) {
        return contactlessArgumentError(message);
    }
    return std::nullopt;
}

// Exact comparison: lower-case 'a' and 'b' are refused.
std::optional<platform::Error> mifareKeyTypeError(char type) {
    if (type != 'A' && type != 'B') {
        return contactlessArgumentError("Key type can be A or B");
    }
    return std::nullopt;
}

// The first error among the checks, in order.
std::optional<platform::Error>
firstError(std::initializer_list<std::function<std::optional<platform::Error>()>> checks) {
    // The checks are functions rather than results, so those after the first failure are never
    // run. Their order decides which message a caller with several bad arguments gets.
    for (const auto& check : checks) {
        if (auto error = check()) {
            return error;
        }
    }
    return std::nullopt;
}

// An empty slot gives 0, which matches neither Ultralight type, so such a card is handled in
// 16-byte blocks.
int slotType(int card) {
    const auto slot = rfGetCardSlot(card);
    return slot ? slot->type : 0;
}

// Never yields a value below 1, so callers can divide by it.
std::optional<int> blockSizeOf(int card) {
    const auto slot = rfGetCardSlot(card);
    if (!slot || slot->blockSize < 1) {
        return std::nullopt;
    }
    return slot->blockSize;
}

// With 4-byte blocks, 32 and 0 pass while 30 and -4 fail. A slot with no card or no block size
// fails for every length, even 0.
bool wholeBlocks(int card, int length) {
    const auto size = blockSizeOf(card);
    return size && length >= 0 && length % *size == 0;
}

// `count` reads of `size` bytes each: a failure on the first fails, a later one ends the data.
platform::Result<platform::Bytes> readChunks(int count, int size,
                                             const std::function<int(int, uint8_t*)>& readOne) {
    platform::Bytes data;
    for (int i = 0; i < count; ++i) {
        // Each read gets its own buffer, so bytes left by a failed read never end up in the
        // result.
        platform::Bytes chunk(static_cast<size_t>(size));
        const int result = readOne(i, chunk.data());
        // With three reads of 16 bytes, a failure on the third returns the first 32 bytes as a
        // success. A count of 0 returns empty data without calling readOne.
        if (result != 0) {
            if (i == 0) {
                return contactlessLibraryError(result);
            }
            break;
        }
        data.insert(data.end(), chunk.begin(), chunk.end());
    }
    return data;
}

// The data in chunks of `size` bytes: a failure on the first fails, a later one ends the write
// with the bytes written before it.
platform::Result<int> writeChunks(const platform::Bytes& data, int size,
                                  const std::function<int(int, const uint8_t*)>& writeOne) {
    // Callers must pass a whole number of chunks: the division drops a remainder, yet the full
    // size is returned at the end. For 20 bytes in chunks of 4 there are five writes, and a
    // failure on the fourth returns 3 * 4 = 12. Empty data returns 0 without a write.
    const int chunks = static_cast<int>(data.size()) / size;
    for (int i = 0; i < chunks; ++i) {
        const int result = writeOne(i, data.data() + static_cast<ptrdiff_t>(i) * size);
        if (result != 0) {
            if (i == 0) {
                return contactlessLibraryError(result);
            }
            return i * size;
        }
    }
    return static_cast<int>(data.size());
}

// Changes the caller's buffer: wiped on failure, cut to the answer on success. The clamp keeps
// resize from growing the buffer with zero bytes when the stated length exceeds it, and a negative
// length gives an empty answer.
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
    // The slot is judged first, then the key, then the type. The key must have passed before
    // key->data() below, because the optional may be empty.
    if (auto error = firstError({[&] { return contactlessSlotError(card); },
                                 [&] { return keyError(key, kMifareKeySize, "Key is invalid"); },
                                 [&] {
                                     return mifareKeyTypeError(type);
                                 }})) {
        return *error;
    }
    useForContactless();
    return contactlessDone(payment::mfAuth(card, type, address, key->data()));
}

platform::Result<void>
AudioSmartCardReader::mfStoreKeyIndex(int keyIndex, char type,
                                      const std::optional<platform::Bytes>& key) {
    // Loading a key involves no card, so there is no slot to check. The index is tested after the
    // key and its type.
    if (auto error = firstError({[&] { return keyError(key, kMifareKeySize, "Key is invalid"); },
                                 [&] {
                                     return mifareKeyTypeError(type);
                                 }})) {
        return *error;
    }
    if (outside(keyIndex, 0, kKeyIndexes - 1)) {
        return contactlessArgumentError("Key index can be from 0 to 7");
    }
    useForContactless();
    return contactlessDone(payment::mfLoadKey(keyIndex, type, key->data()));
}

platform::Result<void> AudioSmartCardReader::mfAuthByStoredKey(int card, char type, int address,
                                                               int keyIndex) {
    if (auto error = firstError({[&] { return contactlessSlotError(card); },
                                 [&] {
                                     return mifareKeyTypeError(type);
                                 }})) {
        return *error;
    }
    // Same range as in mfStoreKeyIndex, whose stored key this index refers to.
    if (outside(keyIndex, 0, kKeyIndexes - 1)) {
        return contactlessArgumentError("Key index can be from 0 to 7");
    }
    useForContactless();
    return contactlessDone(payment::mfAuthByLoadedKey(card, type, address, keyIndex));
}

platform::Result<platform::Bytes> AudioSmartCardReader::mfRead(int card, int address, int length) {
    if (auto error = contactlessSlotError(card)) {
        return *error;
    }
    if (outside(address, 0, 255)) {
        return contactlessArgumentError("Address number is invalid");
    }
    // A length of 0 passes and gives an empty result without reading the card.
    if (length < 0 || length % kMifareBlock != 0) {
        return contactlessArgumentError("Invalid length specified, it can only be mutiple of 16");
    }
    useForContactless();
    const int type = slotType(card);
    // One read returns 16 bytes, which is four 4-byte pages on an Ultralight, so the address moves
    // by 4 there and by 1 on other cards. Reading 48 bytes from address 4 reads at 4, 8 and 12 on
    // an Ultralight, and at 4, 5 and 6 otherwise.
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
    if (outside(address, 0, 255)) {
        return contactlessArgumentError("Address number is invalid");
    }
    // The card type is needed before the length can be judged, because it sets the chunk: 20 bytes
    // are five pages on an Ultralight but an invalid length on a card with 16-byte blocks.
    const int type = slotType(card);
    const bool pages = type == kTypeUltralight || type == kTypeUltralightC;
    const int chunk = pages ? kUltralightPage : kMifareBlock;
    if (data->size() % static_cast<size_t>(chunk) != 0) {
        return contactlessArgumentError("Data block is invalid");
    }
    useForContactless();
    // Here the address moves by 1 per chunk on both kinds of card, since one write fills exactly
    // one page or one block. The result is the number of bytes written, which is below the data's
    // size if a later write failed.
    return writeChunks(*data, chunk, [&](int i, const uint8_t* bytes) {
        return pages ? payment::mfWrite4(card, address + i, bytes)
                     : payment::mfWrite16(card, address + i, bytes);
    });
}

platform::Result<void>
AudioSmartCardReader::mfUlcSetKey(int card, const std::optional<platform::Bytes>& key) {
    if (auto error = firstError({[&] { return contactlessSlotError(card); },
                                 [&] {
                                     return keyError(key, kUltralightCKeySize,
                                                     "Key block is invalid");
                                 }})) {
        return *error;
    }
    useForContactless();
    // The payment:: qualifier is needed: inside the class the bare name finds this method instead
    // of the library's function.
    return contactlessDone(payment::mfUlcSetKey(card, key->data()));
}

platform::Result<void>
AudioSmartCardReader::mfUlcAuthByKey(int card, const std::optional<platform::Bytes>& key) {
    if (auto error = firstError({[&] { return contactlessSlotError(card); },
                                 [&] {
                                     return keyError(key, kUltralightCKeySize,
                                                     "Key block is invalid");
                                 }})) {
        return *error;
    }
    // Reached only with a key of exactly 16 bytes, which makes the dereference below valid.
    useForContactless();
    return contactlessDone(payment::mfUlcAuth(card, key->data()));
}

platform::Result<platform::Bytes> AudioSmartCardReader::iso15693Read(int card, int startBlock,
                                                                     int length) {
    if (auto error = contactlessSlotError(card)) {
        return *error;
    }
    if (outside(startBlock, 0, 255)) {
        return contactlessArgumentError("Block number is invalid");
    }
    if (!wholeBlocks(card, length)) {
        return contactlessArgumentError(
            "Invalid length specified, it can only be mutiple of block size");
    }
    useForContactless();
    // Relies on wholeBlocks() above, which passes only when the slot has a block size of at least
    // 1.
    const int size = *blockSizeOf(card);
    // Goes in as the number of blocks wanted and is read again after the call to size the answer.
    // With 4-byte blocks a length of 32 asks for 8; if the count comes back as 6, the result is
    // cut to 24 bytes.
    int blocks = length / size;
    platform::Bytes data(static_cast<size_t>(length));
    const int result = payment::iso15Read(card, startBlock, &blocks, data.data());
    return answerOf(result, data, blocks * size);
}

platform::Result<int>
AudioSmartCardReader::iso15693Write(int card, int startBlock,
                                    const std::optional<platform::Bytes>& data) {
    if (auto error = contactlessSlotError(card)) {
        return *error;
    }
    if (!data) {
        return contactlessArgumentError("Data block is invalid");
    }
    if (outside(startBlock, 0, 255)) {
        return contactlessArgumentError("Block number is invalid");
    }
    if (!wholeBlocks(card, static_cast<int>(data->size()))) {
        return contactlessArgumentError("Data block is invalid");
    }
    useForContactless();
    const int size = *blockSizeOf(card);
    // As in the read, the count is read again after the call, which tells a partial write from a
    // complete failure.
    int blocks = static_cast<int>(data->size()) / size;
    const int result = payment::iso15Write(card, startBlock, &blocks, data->data());
    // An error is returned only if no block was written. When 3 blocks of 4 bytes went through
    // before the failure, the call succeeds with 12, so a result below the data's size is the
    // caller's sign of an incomplete write.
    if (result != 0 && blocks == 0) {
        return contactlessLibraryError(result);
    }
    return result == 0 ? static_cast<int>(data->size()) : blocks * size;
}

platform::Result<platform::Bytes>
AudioSmartCardReader::iso15693GetBlocksSecurityStatus(int card, int startBlock, int nBlocks) {
    if (auto error = contactlessSlotError(card)) {
        return *error;
    }
    if (outside(startBlock, 0, 255)) {
        return contactlessArgumentError("Block number is invalid");
    }
    // The count starts at 1 and may be 256, the number of blocks that a block number of 0 to 255
    // can address.
    if (outside(nBlocks, 1, 256)) {
        return contactlessInvalidArgument("nBlocks");
    }
    useForContactless();
    platform::Bytes status(kRFReplyCapacity);
    const int result =
        payment::iso15GetBlocksSecurityStatus(card, startBlock, nBlocks, status.data());
    // Unlike the other calls here, a positive result is not an error but the number of status
    // bytes. It is capped at nBlocks, so the caller never gets more entries than requested.
    if (result < 0) {
        return contactlessLibraryError(result);
    }
    status.resize(static_cast<size_t>(std::min(result, nBlocks)));
    return status;
}

// ISO 15693 locks are permanent: a locked block cannot be made writable again. The same holds for
// iso15693LockAFI and iso15693LockDSFID.
platform::Result<void> AudioSmartCardReader::iso15693LockBlock(int card, int block) {
    if (auto error = contactlessSlotError(card)) {
        return *error;
    }
    if (outside(block, 0, 255)) {
        return contactlessArgumentError("Block number is invalid");
    }
    useForContactless();
    return contactlessDone(payment::iso15LockBlock(card, block));
}

platform::Result<void> AudioSmartCardReader::iso15693WriteAFI(int card, uint8_t afi) {
    if (auto error = contactlessSlotError(card)) {
        return *error;
    }
    useForContactless();
    return contactlessDone(payment::iso15WriteAFI(card, afi));
}

platform::Result<void> AudioSmartCardReader::iso15693LockAFI(int card) {
    if (auto error = contactlessSlotError(card)) {
        return *error;
    }
    useForContactless();
    return contactlessDone(payment::iso15LockAFI(card));
}

platform::Result<void> AudioSmartCardReader::iso15693WriteDSFID(int card, uint8_t dsfid) {
    if (auto error = contactlessSlotError(card)) {
        return *error;
    }
    useForContactless();
    return contactlessDone(payment::iso15WriteDSFID(card, dsfid));
}

platform::Result<void> AudioSmartCardReader::iso15693LockDSFID(int card) {
    if (auto error = contactlessSlotError(card)) {
        return *error;
    }
    useForContactless();
    return contactlessDone(payment::iso15LockDSFID(card));
}

platform::Result<platform::Bytes> AudioSmartCardReader::iso14GetATS(int card) {
    if (auto error = contactlessSlotError(card)) {
        return *error;
    }
    useForContactless();
    platform::Bytes ats(kRFReplyCapacity);
    // Starts at 0, so the answer is empty if the call succeeds without setting a length.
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
    // Missing data and empty data are treated alike: both send a command with a data length of 0.
    const platform::Bytes command = data.value_or(platform::Bytes{});
    // apduResult is handed to the library as received, apart from the response bytes, which are
    // returned as the method's result.
    const int result =
        payment::iso14APDU(card, cla, ins, p1, p2, command.data(), static_cast<int>(command.size()),
                           response.data(), &length, apduResult);
    // The trace holds the result code at most, never the command or the response. On failure
    // answerOf() also wipes the response buffer.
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
    // Not const, because a success without an answer is turned into an error below.
    int result = payment::iso14BTransieve(card, frame.data(), static_cast<int>(frame.size()),
                                          answer.data(), &length);
    if (result != 0) {
        PREFIX_LOG("iso14BTransieve failed! %d", result);
    } else {
        PREFIX_LOG("iso14BTransieve response");
    }
    // Success without a byte of answer is no answer.
    if (result == 0 && length <= 0) {
        // With result 0 and length 0 the code becomes kRFTimeout, so answerOf() takes its failure
        // path instead of returning empty bytes as a success. iso14GetATS and iso14APDU do let an
        // empty answer through.
        result = kRFTimeout;
    }
    return answerOf(result, answer, length);
}

platform::Result<platform::Bytes> AudioSmartCardReader::stSRIRead(int card, int address,
                                                                  int length) {
    if (auto error = contactlessSlotError(card)) {
        return *error;
    }
    if (outside(address, 0, 255)) {
        return contactlessArgumentError("Block number is invalid");
    }
    if (!wholeBlocks(card, length)) {
        return contactlessArgumentError(
            "Invalid length specified, it can only be mutiple of block size");
    }
    useForContactless();
    const int size = *blockSizeOf(card);
    // The address counts blocks, so it moves by 1 per read whatever the block size: with 4-byte
    // blocks, 12 bytes from address 7 come from blocks 7, 8 and 9. A failure after the first block
    // shortens the result.
    return readChunks(length / size, size, [&](int i, uint8_t* out) {
        return payment::stSRIReadBlock(card, address + i, out);
    });
}

platform::Result<int> AudioSmartCardReader::stSRIWrite(int card, int address,
                                                       const std::optional<platform::Bytes>& data) {
    if (auto error = contactlessSlotError(card)) {
        return *error;
    }
    if (!data) {
        return contactlessArgumentError("Data block is invalid");
    }
    if (outside(address, 0, 255)) {
        return contactlessArgumentError("Block number is invalid");
    }
    if (!wholeBlocks(card, static_cast<int>(data->size()))) {
        return contactlessArgumentError(
            "Invalid length specified, it can only be mutiple of block size");
    }
    useForContactless();
    // Dereferencing the block size relies on wholeBlocks() above. Returns the bytes written, which
    // may be fewer than given when a block after the first fails.
    return writeChunks(*data, *blockSizeOf(card), [&](int i, const uint8_t* bytes) {
        return payment::stSRIWriteBlock(card, address + i, bytes);
    });
}

} // namespace payment
