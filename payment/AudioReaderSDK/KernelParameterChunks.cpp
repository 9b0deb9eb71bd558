/*
 * Cuts a parameter load into the request data of successive kernel messages. kernelParameterChunks
 * checks the sizes first and then has chunkAt build each piece from its offset, so a refusal comes
 * before any piece exists. Pieces come out in ascending offset order.
 */
#include "payment/AudioReaderSDK/KernelParameterChunks.h"

#include "payment/AudioReaderSDK/ASCError.h"

#include <algorithm>

namespace payment {

namespace {

constexpr long kInvalidParameter = -9;
constexpr size_t kMaxTotal = 0xFFFF;

void appendShort(platform::Bytes& out, size_t value) {
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value));
}

platform::Bytes chunkAt(const platform::Bytes& parameters, size_t offset, size_t size) {
    size_t n = std::min(size, parameters.size() - offset);
    platform::Bytes chunk{static_cast<uint8_t>(parameters.size() - offset > size ? 2 : 1)};
    appendShort(chunk, parameters.size());
    appendShort(chunk, offset);
    auto from = parameters.begin() + static_cast<std::ptrdiff_t>(offset);
    chunk.insert(chunk.end(), from, from + static_cast<std::ptrdiff_t>(n));
    return chunk;
}

} // namespace

platform::Result<std::vector<platform::Bytes>>
kernelParameterChunks(const platform::Bytes& parameters, int chunkSize) {
    if (chunkSize < kMinParameterChunkSize) {
        return PREFIX_makeError(kInvalidParameter, "Chunk size below 64");
    }
    if (parameters.size() > kMaxTotal) {
        return PREFIX_makeError(kInvalidParameter, "Parameter data longer than 65535 bytes");
    }
    size_t size = static_cast<size_t>(chunkSize);
    // No piece is longer than the data, so a large chunk size still passes when the parameters are
    // short.
    if (kParameterChunkHeader + std::min(size, parameters.size()) > kMaxEncryptedKernelData) {
        return PREFIX_makeError(kInvalidParameter, "Chunk size too large for one message");
    }
    // Built outside the loop so that empty parameters still give one header. 150 bytes at size 64
    // give offsets 0, 64 and 128, flags 2, 2 and 1, and a last piece of 22 bytes.
    std::vector<platform::Bytes> chunks{chunkAt(parameters, 0, size)};
    for (size_t offset = size; offset < parameters.size(); offset += size) {
        chunks.push_back(chunkAt(parameters, offset, size));
    }
    return chunks;
}

} // namespace payment
