#pragma once

#include "payment/model/Value.h"

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace payment {

// How a result with more decimals than wanted is cut back.
enum class DecimalRounding {
    Down,     // toward zero
    Floor,    // toward minus infinity
    Up,       // away from zero
    HalfUp,   // halves away from zero
    HalfEven, // halves to the even neighbour
};

// The places and rounding an operation gives its result: always passed explicitly, there is
// no process-wide default to change.
struct DecimalContext {
    int scale = 2;
    DecimalRounding rounding = DecimalRounding::HalfEven;
};

// An exact decimal number for money: a signed integer of units of 10^-scale. Amounts are never
// held in binary floating point, so 0.1 + 0.2 is 0.3 and 1.005 rounds as written.
class Decimal {
public:
    // 128 bits hold every aligned pair of amounts this class accepts.
    __extension__ typedef __int128 Units;

    Decimal() = default;
    static Decimal fromInteger(long long value) { return Decimal(value, 0); }
    // Reads "12", "-3.5", "0.125" or "1e2"; none for anything else or when out of range.
    static std::optional<Decimal> parse(std::string_view text);
    // A JSON number as written: floating numbers by their shortest exact text.
    static std::optional<Decimal> fromJson(const Json& number);

    // Always two decimals, a point as separator; halves round to even, as "%.2f" does.
    std::string stringValueTwoDecimalDigits() const;
    // The shortest exact text ("10", "12.5").
    std::string toString() const;
    // For a JSON number field: an integer when whole, else a floating number.
    Json toJson() const;
    double toDouble() const;

    Decimal operator+(const Decimal& other) const;
    Decimal operator-(const Decimal& other) const;
    bool isZero() const { return units_ == 0; }
    bool isNegative() const { return units_ < 0; }
    // The number of decimals held (trailing zeros included: 1.50 has 2).
    int scale() const { return scale_; }
    Decimal negated() const { return Decimal(-units_, scale_); }
    // The amount as units of 10^-scale, and back: for stores that keep amounts in their own
    // compact form.
    Units units() const { return units_; }
    static Decimal fromUnits(Units units, int scale) { return Decimal(units, scale); }

    // Arithmetic that cannot overflow silently: none when the exact result (or, for
    // division, the rounded one) has more than eighteen significant digits or decimals, or
    // when dividing by zero. Nothing here throws.
    std::optional<Decimal> multipliedBy(const Decimal& other) const;
    std::optional<Decimal> dividedBy(const Decimal& divisor, DecimalContext context) const;
    // × 10^exponent exactly (a negative exponent moves the point left).
    std::optional<Decimal> multipliedByPowerOf10(int exponent) const;
    // To `context.scale` decimals; a number with fewer keeps its value.
    Decimal rounded(DecimalContext context) const;

    std::strong_ordering operator<=>(const Decimal& other) const;
    bool operator==(const Decimal& other) const { return (*this <=> other) == 0; }

private:
    Decimal(Units units, int scale) : units_(units), scale_(scale) {}
    static void align(Decimal& a, Decimal& b);

    // Kept at an alignment of 8 rather than 16: an amount then takes 24 bytes, not 32, and so
    // does every value that may hold one.
    __extension__ typedef __int128 StoredUnits __attribute__((aligned(8)));

    StoredUnits units_ = 0;
    int scale_ = 0;
};

} // namespace payment
