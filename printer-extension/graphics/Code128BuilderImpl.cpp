/*
 * Builds Code 128 symbols, their readable text and their bar pattern from brace notation.
 * createImage runs the whole path: createBarcodeData turns the parsed elements into symbol values
 * with start, check and stop, createElementString expands those values into a string of modules,
 * and drawModules receives it with the text from createHriData. Both data methods parse the input
 * themselves through code128::read, so they refuse the same inputs, one with no value and the
 * other with empty text.
 */
#include "printer-extension/graphics/Code128BuilderImpl.h"

#include "printer-extension/graphics/Code128Notation.h"

#include <string_view>

namespace {

using code128::CodeSet;
using Kind = code128::Element::Kind;

constexpr uint8_t kStop = 106;

// Bar and space widths of the 107 symbol characters, bar first, eleven modules each.
constexpr std::string_view kWidths[107] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212",
    "221213", "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221",
    "223211", "221132", "221231", "213212", "223112", "312131", "311222", "321122", "321221",
    "312212", "322112", "322211", "212123", "212321", "232121", "111323", "131123", "131321",
    "112313", "132113", "132311", "211313", "231113", "231311", "112133", "112331", "132131",
    "113123", "113321", "133121", "313121", "211331", "231131", "213113", "213311", "213131",
    "311123", "311321", "331121", "312113", "312311", "332111", "314111", "221411", "431111",
    "111224", "111422", "121124", "121421", "141122", "141221", "112214", "112412", "122114",
    "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111", "111242",
    "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311",
    "113141", "114131", "311141", "411131", "211412", "211214", "211232", "233111",
};

uint8_t valueOf(const code128::Element& element) {
    switch (element.kind) {
    case Kind::Data:
        if (element.set == CodeSet::C) {
            return element.byte;
        }
        // Set A places the control characters after the printable ones: CR (0x0D) becomes 77,
        // while 'A' (0x41) becomes 33 in both A and B.
        return element.set == CodeSet::A && element.byte < 0x20 ? element.byte + 64
                                                                : element.byte - 32;
    case Kind::SwitchA:
        return 101;
    case Kind::SwitchB:
        return 100;
    case Kind::SwitchC:
        return 99;
    case Kind::Shift:
        return 98;
    case Kind::Fnc1:
        return 102;
    case Kind::Fnc2:
        return 97;
    case Kind::Fnc3:
        return 96;
    case Kind::Fnc4:
        // FNC4 shares its value with the switch to the set already in use. The two cannot be
        // confused, because the notation refuses a switch to the current set.
        return element.set == CodeSet::A ? 101 : 100;
    }
    return 0;
}

} // namespace

std::optional<platform::Bytes> Code128BuilderImpl::createBarcodeData(const platform::Bytes& data) {
    std::optional<code128::Reading> reading = code128::read(data);
    if (!reading) {
        return std::nullopt;
    }
    // The start values 103, 104 and 105 follow the order of CodeSet, so reordering that enum would
    // break them.
    platform::Bytes values{static_cast<uint8_t>(103 + static_cast<int>(reading->start))};
    unsigned sum = values[0];
    for (const code128::Element& element : reading->elements) {
        values.push_back(valueOf(element));
        // The weight is the position after the start character, which itself counts once. For
        // "{BA" the sum is 104 + 1 * 33 = 137, so the check value is 137 % 103 = 34.
        sum += static_cast<unsigned>(values.size() - 1) * values.back();
    }
    values.push_back(static_cast<uint8_t>(sum % 103));
    values.push_back(kStop);
    return values;
}

platform::Bytes Code128BuilderImpl::createHriData(const platform::Bytes& data) {
    platform::Bytes text;
    std::optional<code128::Reading> reading = code128::read(data);
    if (!reading) {
        return text;
    }
    for (const code128::Element& element : reading->elements) {
        switch (element.kind) {
        case Kind::Data:
            if (element.set == CodeSet::C) {
                // A set C byte stands for two digits, so 7 prints as "07".
                text.push_back(static_cast<uint8_t>('0' + element.byte / 10));
                text.push_back(static_cast<uint8_t>('0' + element.byte % 10));
            } else {
                text.push_back(element.byte);
            }
            break;
        case Kind::Fnc1:
        case Kind::Fnc2:
        case Kind::Fnc3:
        case Kind::Fnc4:
            // FNC1 to FNC4 become 0x81 to 0x84, which needs their enumerators to stay consecutive.
            text.push_back(static_cast<uint8_t>(0x81 + static_cast<int>(element.kind) -
                                                static_cast<int>(Kind::Fnc1)));
            break;
        default:
            break;
        }
    }
    return text;
}

std::optional<std::string> Code128BuilderImpl::createElementString(const platform::Bytes& values) {
    std::string elements;
    for (uint8_t value : values) {
        // Larger values would index past the end of the width table.
        if (value > kStop) {
            return std::nullopt;
        }
        bool bar = true;
        for (char width : kWidths[value]) {
            elements.append(static_cast<size_t>(width - '0'), bar ? '1' : '0');
            bar = !bar;
        }
    }
    // The stop character ends with an extra bar two modules wide that its table entry lacks. Four
    // values thus give 4 * 11 + 2 = 46 modules.
    return elements + "11";
}

void Code128BuilderImpl::createImage(const platform::Bytes& data, uint64_t width) {
    std::optional<platform::Bytes> values = createBarcodeData(data);
    if (!values) {
        return;
    }
    drawModules(createElementString(*values), width, createHriData(data));
}
