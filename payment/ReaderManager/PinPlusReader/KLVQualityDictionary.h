#pragma once

#include "payment/model/Value.h"

#include <cstdint>
#include <string>

namespace payment::qualitydictionary {

// The writers of the link-quality dictionaries: a value is stored only where it says something.

// The number, unless it is 0.
void safeSetAutoboxedNSUInteger(Json& dictionary, uint64_t value, const std::string& key);
// Upper-case hexadecimal, at least two digits; 0 gives "00".
void safeSetHexRepresentation(Json& dictionary, uint64_t value, const std::string& key);
std::string hexRepresentation(uint64_t value);

} // namespace payment::qualitydictionary
