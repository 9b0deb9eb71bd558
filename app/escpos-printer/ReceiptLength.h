#pragma once

#include "platform/foundation/UserDefaults.h"

#include <cstdint>
#include <optional>
#include <string>

// How much paper a receipt picture may take once redrawn to the paper's width. A few bytes of
// PNG can describe a picture metres long, and the printer would print all of it.
inline constexpr long kDefaultLongestReceiptMillimetres = 3000;
inline constexpr const char* kLongestReceiptKey = "longestReceiptMillimetres";
// Receipt printers print 8 dot rows to the millimetre.
inline constexpr int64_t kDotRowsPerMillimetre = 8;

// The settings file's "longestReceiptMillimetres" when it holds a positive whole number, else
// 3000 (3 m).
long longestReceiptMillimetres(const platform::UserDefaults& settings);

// None when `dotRows` fit; otherwise how much paper they would take against the limit, as
// "86.4 m of paper, more than the limit of 3.0 m".
std::optional<std::string> receiptTooLong(int64_t dotRows, long longestMillimetres);
