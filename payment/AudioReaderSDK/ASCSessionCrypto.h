#pragma once

#include "platform/foundation/Bytes.h"
#include "platform/foundation/Result.h"

#include <cstddef>
#include <functional>
#include <optional>

namespace payment {

// The framing and cipher of the reader's CID channel with a CRC: requests built for the reader's
// 518-byte request buffer, AES-CBC with a zero initialisation vector and no padding, and the
// check of a decrypted reply.
class ASCSessionCrypto {
public:
    // The reader's request buffer: header, data, CRC and, when encrypted, padding must fit.
    static constexpr size_t kRequestBufferSize = 518;
    static constexpr size_t kBlockSize = 16;
    // The code of a reply that does not decrypt, is shorter than it says or fails its CRC.
    static constexpr long kInvalidDataCode = -21;

    // CID, 0x00, data length (most significant byte first), data, then the CRC-16/XMODEM over
    // all of them; an encrypted request is zero-padded to a multiple of 16. Data that would not
    // fit the request buffer (more than 506 bytes encrypted, 512 plain) is refused.
    static platform::Result<platform::Bytes> buildRequest(int cid, const platform::Bytes& data,
                                                          bool encrypted);

    // AES-CBC with a zero initialisation vector and no padding; a key of at most 16 bytes is
    // zero-padded to AES-128, a longer one to AES-256. None for an input whose length is not a
    // multiple of 16 or a key longer than 32 bytes.
    static std::optional<platform::Bytes> aesCryptMessage(const platform::Bytes& data, bool encrypt,
                                                          const platform::Bytes& key);

    // A decrypted reply: header and data followed by their CRC and padding. Answers the header
    // and data, or code -21 when the length field claims more than is there ("Invalid data
    // received") or the CRC differs ("Invalid data checksum").
    static platform::Result<platform::Bytes> checkReply(const platform::Bytes& plaintext);

    // Encrypts `request` (already padded), hands it to `send` and checks the decrypted reply.
    static platform::Result<platform::Bytes>
    exchange(const platform::Bytes& request, const platform::Bytes& sessionKey,
             const std::function<platform::Result<platform::Bytes>(const platform::Bytes&)>& send);

    static platform::Error invalidData();
};

} // namespace payment
