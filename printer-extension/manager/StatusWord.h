#pragma once

#include <cstdint>
#include <string>

// The watch values a connection manager keeps for the printer (0 initial, 1 unreachable, then
// the values of each column).
namespace printerwatch {
enum Printer : int64_t { PrinterOnline = 2, PrinterOffline = 3 };
enum Paper : int64_t { PaperReady = 2, PaperNearEmpty = 3, PaperEmpty = 4 };
enum Cover : int64_t { CoverOpen = 2, CoverClosed = 3 };
enum Drawer : int64_t { DrawerOpen = 2, DrawerClosed = 3 };
enum Reader : int64_t { ReaderAttached = 2, ReaderDetached = 3 };
constexpr int64_t unreachable = 1;
} // namespace printerwatch

// The status word of the watched printer as eight lower-case hexadecimal digits: 08000000 for
// unreachable or offline, 00000004 paper near empty, 0000000c paper empty, 20000000 cover open,
// 04000000 drawer open.
std::string statusWordText(int64_t printer, int64_t paper, int64_t cover, int64_t drawer);
