/*
 * Pins the bytes that select a character table on the printer, for the four dialects that have
 * such a command, and checks that the graphic dialect appends nothing. The table of expected
 * numbers is expanded into named cases, joined with cases outside its range, and handed to the
 * shared parameterised test, which runs each one on a fresh buffer. A separate test compares two
 * values with each other instead of with fixed bytes.
 */
#include "printer-extension/SCBCodePage.h"
#include "printer-extension/tests/EncoderTable.h"

#include <array>
#include <string>
#include <vector>

namespace {

using platform::Bytes;

// The printer table numbers of every code-page value, per language.
struct CodePageRow {
    uint64_t value;
    // The dialect columns hold the last byte of the command, after 1B 1D 74 for the two Onyx
    // columns and 1B 74 for the two EscPos ones.
    uint8_t onyx;
    uint8_t dotImpact;
    uint8_t escPos;
    uint8_t escPosMobile;
};

// Values run from 0 to 42 without a gap. The first two dialect columns agree except in the last
// row, where Onyx expects 255 and DotImpact 0. Keep the size in step with the rows: a larger size
// would add zero-filled rows, whose repeated value 0 would give duplicate test names, which
// GoogleTest rejects.
constexpr std::array<CodePageRow, 43> kTable = {{
    {0, 1, 1, 0, 0},    {1, 15, 15, 0, 13},   {2, 19, 19, 0, 14},   {3, 20, 20, 0, 15},
    {4, 16, 16, 0, 0},  {5, 5, 5, 18, 6},     {6, 11, 11, 0, 9},    {7, 12, 12, 0, 10},
    {8, 4, 4, 19, 2},   {9, 6, 6, 3, 3},      {10, 7, 7, 0, 7},     {11, 13, 13, 0, 11},
    {12, 8, 8, 4, 4},   {13, 14, 14, 0, 12},  {14, 9, 9, 5, 5},     {15, 10, 10, 17, 8},
    {16, 17, 17, 0, 0}, {17, 21, 21, 0, 16},  {18, 18, 18, 0, 0},   {19, 2, 2, 1, 1},
    {20, 0, 0, 0, 0},   {21, 32, 32, 16, 17}, {22, 72, 72, 0, 0},   {23, 33, 33, 0, 0},
    {24, 34, 34, 0, 0}, {25, 32, 32, 16, 17}, {26, 73, 73, 0, 0},   {27, 74, 74, 0, 0},
    {28, 75, 75, 0, 0}, {29, 76, 76, 0, 0},   {30, 77, 77, 0, 0},   {31, 78, 78, 0, 0},
    {32, 79, 79, 0, 0}, {33, 64, 64, 0, 0},   {34, 65, 65, 0, 0},   {35, 66, 66, 0, 0},
    {36, 67, 67, 0, 0}, {37, 68, 68, 0, 0},   {38, 69, 69, 0, 0},   {39, 70, 70, 0, 0},
    {40, 71, 71, 0, 0}, {41, 128, 128, 0, 0}, {42, 255, 0, 255, 0},
}};

// The braces make a one-byte buffer, so 18 comes back as "12", ready to join to the command
// prefix.
std::string hexOf(uint8_t byte) {
    return platform::hexString({byte});
}

std::vector<EncoderCase> tableRows() {
    std::vector<EncoderCase> rows;
    for (const auto& row : kTable) {
        const auto v = std::to_string(row.value);
        // The lambdas run long after this loop has ended, so each captures this number by value; a
        // reference to the local would dangle.
        const uint64_t value = row.value;
        // Value 5 expects 1B 1D 74 05 here and 1B 74 12 in the EscPos row, since 18 is 0x12.
        rows.push_back({"Onyx" + v, [value](Bytes& c) { SCBCodePage::appendOnyx(c, value); },
                        "1B 1D 74 " + hexOf(row.onyx)});
        rows.push_back({"DotImpact" + v,
                        [value](Bytes& c) { SCBCodePage::appendOnyxDotImpact(c, value); },
                        "1B 1D 74 " + hexOf(row.dotImpact)});
        rows.push_back({"EscPos" + v, [value](Bytes& c) { SCBCodePage::appendEscPos(c, value); },
                        "1B 74 " + hexOf(row.escPos)});
        rows.push_back({"EscPosMobile" + v,
                        [value](Bytes& c) { SCBCodePage::appendEscPosMobile(c, value); },
                        "1B 74 " + hexOf(row.escPosMobile)});
        rows.push_back({"OnyxGraphic" + v,
                        [value](Bytes& c) { SCBCodePage::appendOnyxGraphic(c, value); }, ""});
    }
    return rows;
}
// Values beyond the table: a negative value arrives as a large unsigned one.
const EncoderCase kBeyondTable[] = {
    {"Onyx43", [](Bytes& c) { SCBCodePage::appendOnyx(c, 43); }, "1B 1D 74 00"},
    {"OnyxMinus1", [](Bytes& c) { SCBCodePage::appendOnyx(c, static_cast<uint64_t>(-1)); },
     "1B 1D 74 00"},
    {"DotImpact43", [](Bytes& c) { SCBCodePage::appendOnyxDotImpact(c, 43); }, "1B 1D 74 00"},
    {"EscPos1000", [](Bytes& c) { SCBCodePage::appendEscPos(c, 1000); }, "1B 74 00"},
    {"EscPosMobile43", [](Bytes& c) { SCBCodePage::appendEscPosMobile(c, 43); }, "1B 74 00"},
    {"OnyxGraphic43", [](Bytes& c) { SCBCodePage::appendOnyxGraphic(c, 43); }, ""},
};

std::vector<EncoderCase> codePageRows() {
    auto rows = tableRows();
    rows.insert(rows.end(), std::begin(kBeyondTable), std::end(kBeyondTable));
    return rows;
}
ENCODER_TABLE(SCBCodePage, codePageRows());

TEST(SCBCodePage, Values21And25SelectTheSameTablesEverywhere) {
    // The braced list deduces a single pointer type, so these functions must keep identical
    // signatures. For Onyx both values end in 20 (32), for EscPos in 10 (16).
    for (auto append : {&SCBCodePage::appendOnyx, &SCBCodePage::appendOnyxDotImpact,
                        &SCBCodePage::appendEscPos, &SCBCodePage::appendEscPosMobile}) {
        Bytes with21;
        Bytes with25;
        append(with21, 21);
        append(with25, 25);
        EXPECT_EQ(with21, with25);
    }
}

} // namespace
