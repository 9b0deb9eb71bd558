#pragma once

#include "platform/foundation/Bytes.h"

#include <cstdint>
#include <optional>

namespace ascsim {

struct AudioReaderContents;

// What the reader's EMV kernel holds: its parameters, configuration and transaction.
struct KernelContents {};

// The kernel's reply message to one CID message (CID, reserved byte, data length, data), or none
// for a CID the kernel does not know. The channel around it (plain or encrypted) frames it.
std::optional<platform::Bytes> answerKernelCid(AudioReaderContents& contents, uint8_t cid,
                                               const platform::Bytes& data);

} // namespace ascsim
