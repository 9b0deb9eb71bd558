#pragma once

#include <cstdint>
#include <span>
#include <vector>

// Text compaction packs two characters of tab, line feed, carriage return and printable ASCII
// into one codeword, switching between its upper-case, lower-case, mixed and punctuation tables.
bool isPdf417Text(uint8_t byte);

// Appends the codewords of `text` (every byte isPdf417Text), which starts in the upper-case
// table as the symbol's start and the text latch leave it.
void appendPdf417Text(std::vector<uint16_t>& codewords, std::span<const uint8_t> text);
