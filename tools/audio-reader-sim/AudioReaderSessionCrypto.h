#pragma once

#include "platform/foundation/Bytes.h"
#include "tools/audio-reader-sim/ReaderAnswer.h"

namespace ascsim {

struct AudioReaderContents;

// What the reader holds for its encrypted EMV session: the session key it sealed in its RSA
// block.
struct SessionCryptoContents {};

// Answers one encrypted EMV message (sub-command 0x20): opens it with the session key, lets the
// kernel answer the CID message inside and seals the reply.
Answer answerEncryptedMessage(AudioReaderContents& contents, const platform::Bytes& payload);

} // namespace ascsim
