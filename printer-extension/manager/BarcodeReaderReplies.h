#pragma once

#include "platform/dispatch/Clock.h"
#include "platform/foundation/Bytes.h"
#include "printer-port/SMPort.h"

#include <cstddef>
#include <cstdint>
#include <optional>

// The replies of the barcode reader behind a printer, read from the printer's port until the
// reply window closes: the status reply 1B 1D 42 31 s, and the data reply 1B 1D 42 32 nL nH
// followed by n bytes of data. Bytes before a reply's header are dropped.
namespace printerwatch {

inline constexpr uint8_t readerStatusRequest = 0x31;
inline constexpr uint8_t readerDataRequest = 0x32;
inline constexpr platform::Duration readerReplyWindow = platform::milliseconds(600);
inline constexpr size_t readerReceiveBufferSize = 1024;

// The status byte; none when no whole reply arrived in time. Throws what the port throws.
std::optional<uint8_t> readReaderStatus(printerport::SMPort& port, const platform::Clock& clock);
// The data; none when no whole reply arrived in time or its length is more than the receive
// buffer holds. Throws what the port throws.
std::optional<platform::Bytes> readReaderData(printerport::SMPort& port,
                                              const platform::Clock& clock);

} // namespace printerwatch
