/*
 * Compares settings values and reads them as platform numbers without casts that overflow.
 * Comparison recurses through arrays and objects and leaves numbers to `numbersEqual`, while the
 * boolean reading builds on the integer one and the integer reading falls back on the double one.
 */
#include "payment/webservice/SettingsValue.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace payment {

bool settingsValuesEqual(const Json& left, const Json& right) {
    // One numeric side is enough to come here, so true against 1 is compared by value and never
    // reaches the exact comparison at the end.
    if (isJsonNumber(left) || isJsonNumber(right)) {
        return numbersEqual(left, right);
    }
    if (left.is_array() && right.is_array()) {
        if (left.size() != right.size()) {
            return false;
        }
        for (size_t i = 0; i < left.size(); ++i) {
            if (!settingsValuesEqual(left[i], right[i])) {
                return false;
            }
        }
        return true;
    }
    if (left.is_object() && right.is_object()) {
        if (left.size() != right.size()) {
            return false;
        }
        // With equal sizes, finding each left key on the right proves the key sets are the same,
        // so no second pass from the right is needed.
        for (const auto& [key, value] : left.items()) {
            const auto other = right.find(key);
            if (other == right.end() || !settingsValuesEqual(value, *other)) {
                return false;
            }
        }
        return true;
    }
    return left == right;
}

double settingsNumberAsDouble(const Json& number) {
    if (number.is_boolean()) {
        return number.get<bool>() ? 1.0 : 0.0;
    }
    // Must come before the signed test, which also accepts unsigned values: 18446744073709551615
    // read as `int64_t` would turn into -1.
    if (number.is_number_unsigned()) {
        return static_cast<double>(number.get<uint64_t>());
    }
    if (number.is_number_integer()) {
        return static_cast<double>(number.get<int64_t>());
    }
    return number.is_number_float() ? number.get<double>() : 0.0;
}

long long settingsNumberAsInteger(const Json& number) {
    using Limits = std::numeric_limits<long long>;
    if (number.is_number_unsigned()) {
        const uint64_t value = number.get<uint64_t>();
        return value > static_cast<uint64_t>(Limits::max()) ? Limits::max()
                                                            : static_cast<long long>(value);
    }
    if (number.is_number_integer()) {
        return number.get<int64_t>();
    }
    // Booleans and fractions arrive here: true gives 1, 2.9 gives 2 and -2.9 gives -2.
    const double value = std::trunc(settingsNumberAsDouble(number));
    // 2^63 is exact as a double; anything at or beyond it would not fit.
    constexpr double kBound = 9223372036854775808.0;
    // Written as a negation so that NaN, which fails every comparison, also ends here and never
    // reaches the cast.
    if (!(value > -kBound)) {
        return Limits::min();
    }
    return value >= kBound ? Limits::max() : static_cast<long long>(value);
}

bool settingsNumberAsBool(const Json& number) {
    // Fractions are tested uncut, because 0.5 would become 0 as an integer and read as false.
    if (number.is_number_float()) {
        return number.get<double>() != 0.0;
    }
    return settingsNumberAsInteger(number) != 0;
}

} // namespace payment
