/*
 * Parses brace notation into a flat list of elements, each tagged with the set it was read in.
 * read tracks the current set and a one-element shift, asks takes whether a plain byte is allowed
 * and escape what a brace pair means. The first refusal discards the whole result, so callers
 * never see a partial reading.
 */
#include "printer-extension/graphics/Code128Notation.h"

namespace code128 {

namespace {

using Kind = Element::Kind;

bool takes(CodeSet set, uint8_t byte) {
    switch (set) {
    case CodeSet::A:
        return byte <= 0x5F;
    case CodeSet::B:
        return byte >= 0x20 && byte <= 0x7F;
    case CodeSet::C:
        // Set C data is one byte per digit pair, holding 0 to 99 as a number and not as ASCII
        // digits.
        return byte <= 0x63;
    }
    return false;
}

// Only A and B trade places; escape refuses a shift in set C, so C does not arrive here.
CodeSet shifted(CodeSet set) {
    return set == CodeSet::A ? CodeSet::B : CodeSet::A;
}

// The element of escape "{e" read in `set`, or none when refused there.
std::optional<Element> escape(uint8_t e, CodeSet set) {
    switch (e) {
    case 'A':
        return set == CodeSet::A ? std::nullopt : std::optional<Element>({Kind::SwitchA, 0, set});
    case 'B':
        return set == CodeSet::B ? std::nullopt : std::optional<Element>({Kind::SwitchB, 0, set});
    case 'C':
        return set == CodeSet::C ? std::nullopt : std::optional<Element>({Kind::SwitchC, 0, set});
    case 'S':
        return set == CodeSet::C ? std::nullopt : std::optional<Element>({Kind::Shift, 0, set});
    case '1':
        return Element{Kind::Fnc1, 0, set};
    case '2':
    case '3':
    case '4': {
        static constexpr Kind kFnc[3] = {Kind::Fnc2, Kind::Fnc3, Kind::Fnc4};
        return set == CodeSet::C ? std::nullopt : std::optional<Element>({kFnc[e - '2'], 0, set});
    }
    case '{':
        // The literal brace is 0x7B, which lies beyond set A's range and above set C's 99.
        return set == CodeSet::B ? std::optional<Element>({Kind::Data, 0x7B, set}) : std::nullopt;
    default:
        return std::nullopt;
    }
}

} // namespace

std::optional<Reading> read(const platform::Bytes& data) {
    if (data.size() < 2 || data[0] != '{' || data[1] < 'A' || data[1] > 'C') {
        return std::nullopt;
    }
    // The check above limits the letter to A to C, so the cast yields a valid CodeSet.
    Reading reading{static_cast<CodeSet>(data[1] - 'A'), {}};
    CodeSet current = reading.start;
    bool shift = false;
    size_t i = 2;
    while (i < data.size()) {
        CodeSet set = shift ? shifted(current) : current;
        std::optional<Element> element;
        if (data[i] != '{') {
            if (!takes(set, data[i])) {
                return std::nullopt;
            }
            element = Element{Kind::Data, data[i], set};
            i += 1;
        } else {
            // Refuses a lone brace at the end, which has no letter to read, and a second shift
            // directly after a first.
            if (i + 1 >= data.size() || (shift && data[i + 1] == 'S')) {
                return std::nullopt;
            }
            element = escape(data[i + 1], set);
            if (!element) {
                return std::nullopt;
            }
            i += 2;
        }
        reading.elements.push_back(*element);
        switch (element->kind) {
        case Kind::SwitchA:
            current = CodeSet::A;
            shift = false;
            break;
        case Kind::SwitchB:
            current = CodeSet::B;
            shift = false;
            break;
        case Kind::SwitchC:
            current = CodeSet::C;
            shift = false;
            break;
        case Kind::Shift:
            shift = true;
            break;
        default:
            // A shift covers one element: in "{B{S" followed by CR and 'a', CR is read in set A
            // and 'a' in set B again.
            shift = false;
            break;
        }
    }
    return reading;
}

} // namespace code128
