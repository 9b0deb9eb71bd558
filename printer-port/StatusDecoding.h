#pragma once

#include "printer-port/OnyxPrinterStatus.h"

#include <cstddef>
#include <cstdint>

namespace printerport {

// Total length of a onyx status whose first byte is `first`; 0 for an invalid first byte.
uint32_t CalculateStatusLength(uint8_t first);

// Decodes `raw`/`rawLength` of a onyx automatic status. Fails, leaving the record as it was,
// when fewer than 7 bytes were received; bytes the first byte announces but that were not
// received count as zero.
bool BuildParsedStatus(OnyxPrinterStatus_2& status);

// Decodes an ESC/POS status reply of the given kind (0 printer, 1 offline cause, 2 roll paper
// sensor, 3 the status port's 4-byte reply).
bool BuildParsedStatusESCPOS(OnyxPrinterStatus_2& status, int kind);

// Fills the caller's record at its level from a level-2 record.
void ConvertPrinterStatus(const OnyxPrinterStatus_2& in, StatusRecord out);

// The header test of a onyx status block as the status port and the Wi-Fi port send it.
bool isStatusBlockHeader(const uint8_t* bytes, size_t length);

// Copies `length` received status bytes (at most 63) into the record's raw bytes.
void setRawStatus(OnyxPrinterStatus_2& status, const uint8_t* bytes, size_t length);

} // namespace printerport
