#pragma once

#include <cstddef>
#include <string_view>

// Commands whose length field cannot hold their data are refused whole: a truncated length would
// make the printer read the rest of the data as commands.
constexpr size_t kByteLengthLimit = 0xFF;
constexpr size_t kWordLengthLimit = 0xFFFF;

// Whether `length` fits a field that holds at most `limit`; a refusal is logged with `command`.
bool fitsLengthField(size_t length, size_t limit, std::string_view command);
