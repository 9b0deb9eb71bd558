#pragma once

#include "payment/AudioReaderSDK/ASCSessionCrypto.h"
#include "platform/foundation/Bytes.h"
#include "platform/foundation/Result.h"

#include <cstddef>
#include <vector>

namespace payment {

// The smallest piece of parameters the kernel takes per message.
inline constexpr int kMinParameterChunkSize = 64;
// The most data one encrypted kernel message carries: the whole cipher blocks of the request
// buffer less the header and the check.
inline constexpr size_t kMaxEncryptedKernelData =
    ASCSessionCrypto::kRequestBufferSize -
    ASCSessionCrypto::kRequestBufferSize % ASCSessionCrypto::kBlockSize - 6;
// Flag, total length and offset before each piece.
inline constexpr size_t kParameterChunkHeader = 5;

// The request data of each parameter-load message for `parameters`, in pieces of `chunkSize`:
// flag (2 when more follow, 1 for the last), total length and offset (two bytes each, most
// significant first), then the piece. Empty parameters are one header with flag 1. A chunk size
// under the minimum, parameters beyond a two-byte total, or a piece that does not fit one
// encrypted message are refused before anything is sent.
platform::Result<std::vector<platform::Bytes>>
kernelParameterChunks(const platform::Bytes& parameters, int chunkSize);

} // namespace payment
