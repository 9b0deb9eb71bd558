/*
 * Encodes text as values below 30 and packs them two to a codeword. A current table is carried
 * from character to character: a latch changes it for good, a shift borrows another table for one
 * character. The meaning of values from 25 up depends on the current table, so a wrong table would
 * garble everything after it.
 */
#include "printer-extension/graphics/Pdf417TextCompaction.h"

#include <string_view>

namespace {

enum class Table { Upper, Lower, Mixed, Punctuation };

constexpr int kSpace = 26;
constexpr int kPunctuationShift = 29;
constexpr int kUpperShift = 27;
// A character's position is its value. The 25 entries end at 24, leaving 25 for the latch to
// punctuation and 26 for the space.
constexpr std::string_view kMixed = "0123456789&\r\t,:#-.$/+%*=^";
constexpr std::string_view kPunctuation = ";<>@[\\]_`~!\r\t,:\n-.$/\"|*()?{}'";

int valueIn(Table table, uint8_t c) {
    switch (table) {
    case Table::Upper:
        return c >= 'A' && c <= 'Z' ? c - 'A' : c == ' ' ? kSpace : -1;
    case Table::Lower:
        return c >= 'a' && c <= 'z' ? c - 'a' : c == ' ' ? kSpace : -1;
    case Table::Mixed: {
        size_t at = kMixed.find(static_cast<char>(c));
        return at != std::string_view::npos ? static_cast<int>(at) : c == ' ' ? kSpace : -1;
    }
    case Table::Punctuation: {
        size_t at = kPunctuation.find(static_cast<char>(c));
        return at != std::string_view::npos ? static_cast<int>(at) : -1;
    }
    }
    return -1;
}

// Characters found in several tables go to the one that is cheapest to reach.
Table homeOf(uint8_t c) {
    for (Table table : {Table::Upper, Table::Lower, Table::Mixed}) {
        if (valueIn(table, c) >= 0) {
            return table;
        }
    }
    return Table::Punctuation;
}

// The latch values that lead from one table to another.
std::vector<int> latch(Table from, Table to) {
    constexpr int kToLower = 27, kToMixed = 28, kMixedToUpper = 28, kMixedToPunctuation = 25,
                  kPunctuationToUpper = 29;
    switch (to) {
    case Table::Upper:
        if (from == Table::Lower) {
            // Lower case has no direct latch to upper case, so the path leads through the mixed
            // table.
            return {kToMixed, kMixedToUpper};
        }
        return {from == Table::Mixed ? kMixedToUpper : kPunctuationToUpper};
    case Table::Lower:
        if (from == Table::Punctuation) {
            return {kPunctuationToUpper, kToLower};
        }
        return {kToLower};
    case Table::Mixed:
        if (from == Table::Punctuation) {
            return {kPunctuationToUpper, kToMixed};
        }
        return {kToMixed};
    case Table::Punctuation:
        if (from == Table::Mixed) {
            return {kMixedToPunctuation};
        }
        return {kToMixed, kMixedToPunctuation};
    }
    return {};
}

// Values of the characters, with the latches and shifts between tables.
std::vector<int> textValues(std::span<const uint8_t> text) {
    std::vector<int> values;
    Table table = Table::Upper;
    for (size_t i = 0; i < text.size(); ++i) {
        uint8_t c = text[i];
        // A character the current table holds stays there, even if homeOf would name another: a
        // comma after punctuation needs no latch.
        if (valueIn(table, c) >= 0) {
            values.push_back(valueIn(table, c));
            continue;
        }
        Table home = homeOf(c);
        bool nextStaysHome = i + 1 < text.size() && homeOf(text[i + 1]) == home;
        // A lone punctuation character is shifted. The current table is not Punctuation here,
        // where 29 would be a latch to upper case instead.
        if (home == Table::Punctuation && !nextStaysHome) {
            values.insert(values.end(), {kPunctuationShift, valueIn(home, c)});
        } else if (home == Table::Upper && table == Table::Lower && !nextStaysHome) {
            // Limited to the lower-case table, as 27 in the upper-case and mixed tables is the
            // latch to lower case.
            values.insert(values.end(), {kUpperShift, valueIn(home, c)});
        } else {
            std::vector<int> path = latch(table, home);
            values.insert(values.end(), path.begin(), path.end());
            values.push_back(valueIn(home, c));
            table = home;
        }
    }
    return values;
}

} // namespace

bool isPdf417Text(uint8_t byte) {
    return byte == '\t' || byte == '\n' || byte == '\r' || (byte >= ' ' && byte <= '~');
}

void appendPdf417Text(std::vector<uint16_t>& codewords, std::span<const uint8_t> text) {
    std::vector<int> values = textValues(text);
    if (values.size() % 2 != 0) {
        // A trailing 29 adds no character: it is a shift with nothing after it, or a latch out of
        // punctuation.
        values.push_back(kPunctuationShift);
    }
    for (size_t i = 0; i < values.size(); i += 2) {
        // "Ab1" gives the values 0, 27, 1, 28, 1 and the filler 29, hence the codewords 27, 58 and
        // 59. The largest result is 30 * 29 + 29 = 899.
        codewords.push_back(static_cast<uint16_t>(30 * values[i] + values[i + 1]));
    }
}
