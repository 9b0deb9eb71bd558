#pragma once

#include "payment/model/Value.h"

namespace payment {

// Whether the back end holds the value that was sent: numbers and booleans by numeric value
// (true equals 1), arrays and objects member by member, everything else exactly.
bool settingsValuesEqual(const Json& left, const Json& right);

// A settings number (or boolean) read as a platform number: fractions are cut toward zero and
// values beyond the integer's range are held at its ends, never cast out of range.
long long settingsNumberAsInteger(const Json& number);
double settingsNumberAsDouble(const Json& number);
// Non-zero numbers and true.
bool settingsNumberAsBool(const Json& number);

} // namespace payment
