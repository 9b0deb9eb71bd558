#pragma once

#include "platform/foundation/Bytes.h"

#include <optional>
#include <vector>

// The brace notation of Code 128 data: "{" and a set letter A, B or C open the data; then data
// characters of the current set and brace escapes for set switches ({A {B {C), the shift ({S),
// the function characters ({1 .. {4) and a literal brace ({{, set B only).
namespace code128 {

enum class CodeSet { A, B, C };

struct Element {
    enum class Kind { Data, SwitchA, SwitchB, SwitchC, Shift, Fnc1, Fnc2, Fnc3, Fnc4 };
    Kind kind;
    uint8_t byte = 0;         // the data character
    CodeSet set = CodeSet::B; // the set the element was read in
};

struct Reading {
    CodeSet start;
    std::vector<Element> elements;
};

// The elements of `data`, or none when the notation refuses it anywhere.
std::optional<Reading> read(const platform::Bytes& data);

} // namespace code128
