#pragma once

#include <cstdint>

// The named control bytes every printer command is built from. Header-only so that the image
// and symbol encoders can share them without linking this library.
inline constexpr uint8_t SCBControlCodeNUL = 0x00;
inline constexpr uint8_t SCBControlCodeBEL = 0x07;
inline constexpr uint8_t SCBControlCodeLF = 0x0A;
inline constexpr uint8_t SCBControlCodeFF = 0x0C;
inline constexpr uint8_t SCBControlCodeDC1 = 0x11;
inline constexpr uint8_t SCBControlCodeDC2 = 0x12;
inline constexpr uint8_t SCBControlCodeEM = 0x19;
inline constexpr uint8_t SCBControlCodeSUB = 0x1A;
inline constexpr uint8_t SCBControlCodeESC = 0x1B;
inline constexpr uint8_t SCBControlCodeFS = 0x1C;
inline constexpr uint8_t SCBControlCodeGS = 0x1D;
inline constexpr uint8_t SCBControlCodeRS = 0x1E;
