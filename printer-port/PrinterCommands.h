#pragma once

#include <cstdint>
#include <vector>

namespace printerport::commands {

using Sequence = std::vector<uint8_t>;

// Onyx status prompt (NUL) and ESC/POS automatic status on (GS a 255).
inline const Sequence statusPrompt{0x00};
inline const Sequence escPosAutomaticStatus{0x1D, 0x61, 0xFF};
inline const Sequence statusPortRequestEscPos{0x33};

inline const Sequence checkedBlockOnyxFirst{0x1B, 0x2A, 0x72, 0x42};        // ESC * r B
inline const Sequence checkedBlockBoth{0x1B, 0x1D, 0x03, 0x04, 0x00, 0x00}; // ESC GS ETX 4 0 0
inline const Sequence etb{0x17};
inline const Sequence clearEtbCounter{0x1B, 0x1E, 0x45, 0x00};         // ESC RS E 0
inline const Sequence onyxStatusRequest{0x1B, 0x06, 0x01};             // ESC ACK SOH
inline const Sequence beginEscPos{0x1B, 0x1D, 0x03, 0x02, 0x00, 0x00}; // ESC GS ETX 2 0 0
inline const Sequence beginLast{0x1B, 0x1D, 0x03, 0x03, 0x00, 0x00};   // ESC GS ETX 3 0 0
inline const Sequence endOnyx{0x17, 0x17};                             // ETB ETB
inline const Sequence endEscPos{0x1B, 0x1D, 0x03, 0x01, 0x00, 0x00};   // ESC GS ETX 1 0 0
inline const Sequence printEndCounterRequest{0x1B, 0x1D, 0x03, 0x00, 0x00, 0x00};
inline const Sequence firmwareOnyx{0x1B, 0x23, 0x2A, 0x0A, 0x00}; // ESC # * LF NUL
inline const Sequence firmwareEscPos{0x1D, 0x49, 0x41};           // GS I A

// ESC # , c LF NUL for dip-switch channel 1 or 2 (channel 1 also asks the button security).
inline Sequence dipSwitchQuery(int channel) {
    return {0x1B, 0x23, 0x2C, uint8_t(channel == 1 ? '1' : '2'), 0x0A, 0x00};
}

// The 28-byte model probe, unicast by the TCP transport and broadcast by the search.
inline const Sequence modelProbe{0x53, 0x54, 0x52, 0x5F, 0x42, 0x43, 0x41, 0x53, 0x54, 0x00,
                                 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x52, 0x51, 0x31, 0x2E,
                                 0x30, 0x2E, 0x30, 0x00, 0x00, 0x1C, 0x64, 0x31};
constexpr uint16_t modelProbePort = 22222;
constexpr uint16_t dataPort = 9100;
constexpr uint16_t statusPort = 9101;

} // namespace printerport::commands
