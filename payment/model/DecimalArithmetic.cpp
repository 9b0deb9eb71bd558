/*
 * Multiplies, divides, shifts and rounds decimals on their integer units. The first three watch
 * for 128-bit overflow while scaling and then pass the result through normalise, which gives none
 * if it does not fit the digit and scale limits. Division and rounding share roundQuotient, so
 * each rounding mode behaves the same in both.
 */
#include "payment/model/Decimal.h"

namespace payment {

namespace {

using Units = Decimal::Units;

constexpr int kMaxDigits = 18;
constexpr int kMaxScale = 18;

// None once the power leaves 128 bits; 10^38 is the largest that fits.
std::optional<Units> powerOfTen(int exponent) {
    Units value = 1;
    for (int i = 0; i < exponent; ++i) {
        if (__builtin_mul_overflow(value, Units(10), &value)) {
            return std::nullopt;
        }
    }
    return value;
}

Units magnitude(Units u) {
    return u < 0 ? -u : u;
}

// Whether |units| fits the digits every Decimal keeps, after dropping trailing zeros of
// decimals; normalises `units` and `scale` to that.
bool normalise(Units& units, int& scale) {
    // Zeros are dropped only while a limit is exceeded, so a product such as 1.50 keeps its two
    // decimals.
    while (scale > 0 && units % 10 == 0 &&
           (scale > kMaxScale || magnitude(units) >= *powerOfTen(kMaxDigits))) {
        units /= 10;
        --scale;
    }
    return scale >= 0 && scale <= kMaxScale && magnitude(units) < *powerOfTen(kMaxDigits);
}

// The quotient num / den (den > 0 or < 0) rounded by `mode`, given its truncated value and
// remainder.
Units roundQuotient(Units quotient, Units remainder, Units den, DecimalRounding mode) {
    if (remainder == 0) {
        return quotient;
    }
    // The sign comes from remainder and divisor because the truncated quotient may be 0: -1 / 3
    // gives quotient 0, yet Floor must yield -1.
    bool negative = (remainder < 0) != (den < 0);
    Units step = negative ? -1 : 1;
    Units twice = 2 * magnitude(remainder);
    Units whole = magnitude(den);
    switch (mode) {
    case DecimalRounding::Down:
        return quotient;
    case DecimalRounding::Floor:
        return negative ? quotient - 1 : quotient;
    case DecimalRounding::Up:
        return quotient + step;
    case DecimalRounding::HalfUp:
        return twice >= whole ? quotient + step : quotient;
    case DecimalRounding::HalfEven:
        // Twice the remainder is compared with the divisor so that an exact half is seen without
        // fractions.
        if (twice > whole || (twice == whole && quotient % 2 != 0)) {
            return quotient + step;
        }
        return quotient;
    }
    return quotient;
}

} // namespace

std::optional<Decimal> Decimal::multipliedBy(const Decimal& other) const {
    Units units = 0;
    if (__builtin_mul_overflow(units_, other.units_, &units)) {
        return std::nullopt;
    }
    // Scales add up: 1.5 × 0.25 is 15 × 25 = 375 units at scale 3, or 0.375.
    int scale = scale_ + other.scale_;
    if (!normalise(units, scale)) {
        return std::nullopt;
    }
    return Decimal(units, scale);
}

std::optional<Decimal> Decimal::dividedBy(const Decimal& divisor, DecimalContext context) const {
    if (divisor.units_ == 0 || context.scale < 0 || context.scale > kMaxScale) {
        return std::nullopt;
    }
    // units_/10^s ÷ d/10^t at 10^-c: (units_ × 10^(c + t - s)) ÷ d.
    int exponent = context.scale + divisor.scale_ - scale_;
    Units num = units_;
    Units den = divisor.units_;
    // A negative exponent enlarges the divisor instead of cutting the numerator, so no digit is
    // lost before rounding. 1 ÷ 0.03 to two decimals has exponent 4: 10000 / 3 gives 3333, or
    // 33.33. 1.2345 ÷ 1 has exponent -2: 12345 / 100 gives 123 remainder 45, or 1.23.
    auto factor = powerOfTen(exponent < 0 ? -exponent : exponent);
    if (!factor ||
        __builtin_mul_overflow(exponent < 0 ? den : num, *factor, exponent < 0 ? &den : &num)) {
        return std::nullopt;
    }
    Units quotient = roundQuotient(num / den, num % den, den, context.rounding);
    int scale = context.scale;
    if (!normalise(quotient, scale)) {
        return std::nullopt;
    }
    return Decimal(quotient, scale);
}

std::optional<Decimal> Decimal::multipliedByPowerOf10(int exponent) const {
    Units units = units_;
    // Moving the point changes only the scale until it would drop below 0: 1.5 × 10^3 reaches
    // scale -2, so 15 units become 1500 at scale 0.
    int scale = scale_ - exponent;
    if (scale < 0) {
        auto factor = powerOfTen(-scale);
        if (!factor || __builtin_mul_overflow(units, *factor, &units)) {
            return std::nullopt;
        }
        scale = 0;
    }
    if (!normalise(units, scale)) {
        return std::nullopt;
    }
    return Decimal(units, scale);
}

Decimal Decimal::rounded(DecimalContext context) const {
    // A negative target scale also leaves the number as it is.
    if (context.scale < 0 || scale_ <= context.scale) {
        return *this;
    }
    // 1.245 to two decimals is 1245 / 10, or 124 remainder 5: HalfUp gives 1.25 and HalfEven 1.24.
    Units den = *powerOfTen(scale_ - context.scale);
    return Decimal(roundQuotient(units_ / den, units_ % den, den, context.rounding), context.scale);
}

} // namespace payment
