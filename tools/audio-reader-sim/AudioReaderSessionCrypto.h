#pragma once

#include "platform/foundation/Bytes.h"
#include "tools/audio-reader-sim/ReaderAnswer.h"

#include <cstdint>
#include <optional>

namespace ascsim {

struct AudioReaderContents;

// What the reader holds for its encrypted EMV session: the session key it sealed in its RSA
// block, and how it misbehaves.
struct SessionCryptoContents {
    // AES-128; none until sealSessionKey made one.
    platform::Bytes sessionKey;
    // A CID the reader answers by sending the message back, so that the channel can be tried
    // without the kernel.
    std::optional<uint8_t> echoCid;
    // Replies whose CRC does not match them.
    bool corruptReplyCrc = false;
    // Replies whose length field claims more data than they carry.
    bool shortReply = false;
};

// Gives the reader `sessionKey` and the RSA block that carries it to the host: the 48-byte
// message that starts with the key, sealed with PKCS#1 v1.5 under the host's public key
// (`hostModulus`, 256 bytes, and `publicExponent`), served by the RSA-block command behind two
// leading bytes. False when the public key cannot seal.
bool sealSessionKey(AudioReaderContents& contents, const platform::Bytes& sessionKey,
                    const platform::Bytes& hostModulus, int publicExponent = 65537);

// Answers one encrypted EMV message (sub-command 0x20): opens it with the session key, checks its
// CRC, lets the kernel (or the echo CID) answer the CID message inside and seals the reply with
// its CRC and zero padding.
Answer answerEncryptedMessage(AudioReaderContents& contents, const platform::Bytes& payload);

} // namespace ascsim
