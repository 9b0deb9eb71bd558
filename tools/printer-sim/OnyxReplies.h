#pragma once

#include "platform/foundation/Bytes.h"

#include <cstdint>
#include <string>

namespace printersim {

struct PrinterConditions;

// The onyx automatic status of a printer in these conditions, with the checked block's ETB
// counter; `extension` marks a status followed by a data block.
platform::Bytes onyxStatusBytes(const PrinterConditions& conditions, uint8_t etbCounter,
                                bool extension);

// `head`, the text's bytes, then `tail`: the frame of a text reply.
platform::Bytes textReply(const platform::Bytes& head, const std::string& text,
                          const platform::Bytes& tail);

} // namespace printersim
