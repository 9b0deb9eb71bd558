/*
 * Brings two schemes of barcode types, symbology identifiers such as "]C1" and Opticon code
 * characters, to one set of numbers, and gives those numbers names. Each scheme has a rule table
 * searched from the front, and a code without a rule becomes kBarcodeTypeNone. Identifiers shared
 * by EAN-13 and UPC-A are settled by the scanned code itself before the table is searched.
 */
#include "payment/AudioReaderSDK/ASCBarcodeTypes.h"

#include <array>
#include <cstring>
#include <string_view>

namespace payment {

namespace {

// A type number is the index of its name, and the rule tables below hold such indexes. The
// "Reserved" entries keep 34 to 38 occupied: removing one would shift every later name, so that
// type 41 would no longer read "UPC-E".
constexpr std::array<const char*, 59> kTypeNames{
    "Unknown",
    "UPC",
    "Codabar",
    "Code 25 NI 2of5",
    "Code 25 I 2of5",
    "Code 39",
    "Code 93",
    "Code 128",
    "Code 11",
    "CPC Binary",
    "DUN 14",
    "EAN13+2 addon",
    "EAN13+5 addon",
    "EAN 8",
    "EAN 13",
    "UCC/EAN 128",
    "GS1 DataBar",
    "ITF14",
    "Latent image barcode",
    "Pharmacode",
    "PLANET",
    "POSTNET",
    "Intelligent Mail Barcode",
    "MSI/Plessey",
    "PostBar",
    "RM4SCC / KIX",
    "Telepen",
    "UK/Plessey",
    "PDF417",
    "uPDF417",
    "Data Matrix",
    "Aztek",
    "QR Code",
    "Maxi Code",
    "Reserved",
    "Reserved",
    "Reserved",
    "Reserved",
    "Reserved",
    "UPC-A+2",
    "UPC-A+5",
    "UPC-E",
    "UPC-E+2",
    "UPC-E+5",
    "EAN-13+2",
    "EAN-13+5",
    "EAN-8+2",
    "EAN-8+5",
    "Code 39 FULL ASCII",
    "Italian Pharmaceutical",
    "Codabar ABC",
    "Codabar CX",
    "S-Code",
    "Matrix 2of5",
    "IATA",
    "Korean Postal Authority",
    "CC-A",
    "CC-B",
    "CC-C",
};

// Code character, modifier ('*' for any), type; the first match wins.
struct IsoRule {
    char code;
    char modifier;
    int type;
};

// "]C0" gives 7, Code 128, and "]C1" gives 15, UCC/EAN 128, while "]C2" has no rule. 'E' with '0'
// or '3' is absent because it never gets this far.
constexpr std::array<IsoRule, 21> kIsoRules{{
    {'X', '4', 14}, {'E', '4', 13}, {'E', '7', 13}, {'A', '*', 5},  {'F', '*', 2},  {'S', '0', 3},
    {'I', '*', 4},  {'M', '*', 23}, {'X', '0', 23}, {'B', '*', 26}, {'C', '0', 7},  {'C', '1', 15},
    {'G', '0', 6},  {'H', '*', 8},  {'e', '0', 16}, {'d', '*', 30}, {'z', '*', 31}, {'Q', '*', 32},
    {'L', '0', 28}, {'L', '2', 28}, {'L', '3', 29},
}};

struct OpticonRule {
    char code;
    int type;
};

// Case matters: 'D' is 41, UPC-E, but 'd' is 26, Telepen.
constexpr std::array<OpticonRule, 40> kOpticonRules{{
    {'A', 13}, {'B', 14}, {'C', 1},  {'D', 41}, {'F', 39}, {'G', 40}, {'H', 42}, {'I', 43},
    {'J', 46}, {'K', 47}, {'L', 44}, {'M', 45}, {'N', 4},  {'O', 3},  {'P', 54}, {'Q', 53},
    {'R', 2},  {'S', 50}, {'T', 7},  {'U', 6},  {'V', 5},  {'W', 48}, {'Y', 49}, {'Z', 23},
    {'a', 27}, {'b', 8},  {'c', 55}, {'d', 26}, {'f', 51}, {'g', 52}, {'l', 58}, {'m', 56},
    {'n', 57}, {'o', 31}, {'r', 28}, {'s', 29}, {'t', 30}, {'u', 32}, {'v', 33}, {'y', 16},
}};

// EAN-13 and UPC-A share the identifier "]E0"/"]E3"; a UPC-A code comes as 13 digits with a
// leading 0 or as 12 digits.
int eanOrUpc(std::string_view code) {
    // Only thirteen characters without a leading 0 make an EAN-13: 4006381333931 gives 14, while
    // 0012345678905 and 012345678905 give UPC. Any other length, zero included, also counts as
    // UPC; the size is tested first so that front() is not called on an empty code.
    return code.size() == 13 && code.front() != '0' ? 14 : kBarcodeTypeUPC;
}

} // namespace

// The result points to a constant string that the caller must not free. Numbers outside the table,
// negative ones included, read "Unknown"; `extended` changes only the name for UPC.
const char* PREFIX_barcodeType2Text(int type, int extended) {
    if (type == kBarcodeTypeUPC && extended) {
        return "UPC-A";
    }
    if (type < 0 || static_cast<size_t>(type) >= kTypeNames.size()) {
        return kTypeNames[0];
    }
    return kTypeNames[static_cast<size_t>(type)];
}

int PREFIX_isoBarType2Normal(const char* isoIdentifier, const char* code) {
    // strnlen looks at no more than three bytes, so the identifier needs no terminator after its
    // third. The first character is not compared with ']'.
    if (!isoIdentifier || strnlen(isoIdentifier, 3) < 3) {
        return kBarcodeTypeNone;
    }
    const char character = isoIdentifier[1];
    const char modifier = isoIdentifier[2];
    if (character == 'E' && (modifier == '0' || modifier == '3')) {
        // A null code is treated as an empty one and so gives UPC.
        return eanOrUpc(code ? code : "");
    }
    for (const IsoRule& rule : kIsoRules) {
        if (rule.code == character && (rule.modifier == '*' || rule.modifier == modifier)) {
            return rule.type;
        }
    }
    return kBarcodeTypeNone;
}

// Characters without a rule, such as 'E' or 'X', give kBarcodeTypeNone.
int PREFIX_opticonBarType2Extended(char codeCharacter) {
    for (const OpticonRule& rule : kOpticonRules) {
        if (rule.code == codeCharacter) {
            return rule.type;
        }
    }
    return kBarcodeTypeNone;
}

} // namespace payment
