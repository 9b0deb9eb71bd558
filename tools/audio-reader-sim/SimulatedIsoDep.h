#pragma once

#include "tools/audio-reader-sim/SimulatedRfCard.h"

#include <functional>
#include <optional>

namespace ascsim {

// A card application: one command APDU in, the response data with the status word out.
using ApduHandler = std::function<platform::Bytes(const platform::Bytes& command)>;

// Answers an ISO 14443-4 I-block (PCB 0x02 or 0x03, then the APDU): the same PCB, the
// application's response, two CRC bytes. Nothing for a frame that is no I-block.
std::optional<RfCardReply> answerIBlock(const platform::Bytes& frame, const ApduHandler& apdu);

} // namespace ascsim
