#pragma once

#include <cstdint>

namespace payment {

// Status words of the reader's responses.
inline constexpr uint16_t KLVStatusSuccess = 0x0000;
// Known to the host (not "unknown"), yet a card-wait or card-status reply with it failed.
inline constexpr uint16_t KLVStatusKnownFailure = 0xFFFE;
inline constexpr uint16_t KLVStatusCardWaitFailure = 0xFFE0;
// The reader refuses the command in its present mode.
inline constexpr uint16_t KLVStatusNotAllowed = 0xFF4D;

// The two data bytes of a link-status message.
inline constexpr uint16_t KLVLinkStatusAcknowledgement = 0x0000;
inline constexpr uint16_t KLVLinkStatusNegativeAcknowledgement = 0xFFF8;

} // namespace payment
