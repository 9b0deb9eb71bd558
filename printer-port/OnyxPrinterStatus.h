/*
 * Defines the status records at three levels of detail, and a variant that carries a caller's
 * record with its level. Transports fill level 2, and the port functions convert that to the level
 * the caller passed. The variant holds plain pointers, so the caller owns the record and must keep
 * it alive during the call. Fields shift position between levels, so records have to be converted
 * field by field, never cast or copied as bytes.
 */
#pragma once

#include <array>
#include <cstdint>
#include <variant>

namespace printerport {

// The printer's condition as every transport reports it. Flags hold 0 or 1.
struct OnyxPrinterStatus_2 {
    uint32_t coverOpen = 0;
    // The default 0 reads as online, so a fresh record looks like a healthy printer. Check that
    // the status call succeeded before relying on it.
    uint32_t offline = 0;
    uint32_t compulsionSwitch = 0;
    uint32_t overTemp = 0;
    uint32_t unrecoverableError = 0;
    uint32_t cutterError = 0;
    uint32_t mechError = 0;
    uint32_t headThermistorError = 0;
    // This is the ninth field here but the eighth at level 1, because the thermistor flag precedes
    // it.
    uint32_t receiveBufferOverflow = 0;
    uint32_t pageModeCmdError = 0;
    uint32_t blackMarkError = 0;
    uint32_t presenterPaperJamError = 0;
    uint32_t headUpError = 0;
    uint32_t voltageError = 0;
    uint32_t receiptBlackMarkDetection = 0;
    uint32_t receiptPaperEmpty = 0;
    uint32_t receiptPaperNearEmptyInner = 0;
    uint32_t receiptPaperNearEmptyOuter = 0;
    uint32_t presenterPaperPresent = 0;
    uint32_t peelerPaperPresent = 0;
    uint32_t stackerFull = 0;
    uint32_t slipTOF = 0;
    uint32_t slipCOF = 0;
    uint32_t slipBOF = 0;
    uint32_t validationPaperPresent = 0;
    uint32_t slipPaperPresent = 0;
    uint32_t etbAvailable = 0;
    uint8_t etbCounter = 0;
    uint8_t presenterState = 0;
    uint32_t rawLength = 0;
    // The braces zero the array; without them a local record would start with indeterminate bytes.
    std::array<uint8_t, 63> raw{};
};

// Level 1: level 2 without the head thermistor and voltage flags.
struct OnyxPrinterStatus_1 {
    uint32_t coverOpen = 0;
    uint32_t offline = 0;
    uint32_t compulsionSwitch = 0;
    uint32_t overTemp = 0;
    uint32_t unrecoverableError = 0;
    uint32_t cutterError = 0;
    uint32_t mechError = 0;
    uint32_t receiveBufferOverflow = 0;
    uint32_t pageModeCmdError = 0;
    uint32_t blackMarkError = 0;
    uint32_t presenterPaperJamError = 0;
    uint32_t headUpError = 0;
    uint32_t receiptBlackMarkDetection = 0;
    uint32_t receiptPaperEmpty = 0;
    uint32_t receiptPaperNearEmptyInner = 0;
    uint32_t receiptPaperNearEmptyOuter = 0;
    uint32_t presenterPaperPresent = 0;
    uint32_t peelerPaperPresent = 0;
    uint32_t stackerFull = 0;
    uint32_t slipTOF = 0;
    uint32_t slipCOF = 0;
    uint32_t slipBOF = 0;
    uint32_t validationPaperPresent = 0;
    uint32_t slipPaperPresent = 0;
    uint32_t etbAvailable = 0;
    uint8_t etbCounter = 0;
    uint8_t presenterState = 0;
    uint32_t rawLength = 0;
    std::array<uint8_t, 63> raw{};
};

// Level 0: level 1 without the receive buffer overflow, presenter and peeler paper, slip and
// validation flags. A caller at this level cannot learn of those conditions.
struct OnyxPrinterStatus_0 {
    uint32_t coverOpen = 0;
    uint32_t offline = 0;
    uint32_t compulsionSwitch = 0;
    uint32_t overTemp = 0;
    uint32_t unrecoverableError = 0;
    uint32_t cutterError = 0;
    uint32_t mechError = 0;
    uint32_t pageModeCmdError = 0;
    uint32_t blackMarkError = 0;
    uint32_t presenterPaperJamError = 0;
    uint32_t headUpError = 0;
    uint32_t receiptBlackMarkDetection = 0;
    uint32_t receiptPaperEmpty = 0;
    uint32_t receiptPaperNearEmptyInner = 0;
    uint32_t receiptPaperNearEmptyOuter = 0;
    uint32_t stackerFull = 0;
    uint32_t etbAvailable = 0;
    uint8_t etbCounter = 0;
    uint8_t presenterState = 0;
    uint32_t rawLength = 0;
    std::array<uint8_t, 63> raw{};
};

// A caller's record together with its level: the record's type is the level (0, 1 or 2).
using StatusRecord = std::variant<OnyxPrinterStatus_0*, OnyxPrinterStatus_1*, OnyxPrinterStatus_2*>;

} // namespace printerport
