#include "payment/model/Decimal.h"

#include <cstdlib>

namespace payment {

namespace {

using Units = Decimal::Units;

// Amounts never need more: eighteen significant digits and eighteen decimals keep every
// aligned value inside 128 bits.
constexpr int kMaxDigits = 18;
constexpr int kMaxScale = 18;

Units powerOfTen(int exponent) {
    Units value = 1;
    while (exponent-- > 0) {
        value *= 10;
    }
    return value;
}

std::string digitsOf(Units value) {
    if (value == 0) {
        return "0";
    }
    std::string out;
    bool negative = value < 0;
    while (value != 0) {
        int digit = static_cast<int>(value % 10);
        // The remainder takes the sign of the value: -37 % 10 is -7, which must be flipped to give
        // the digit 7.
        out.insert(out.begin(), static_cast<char>('0' + (negative ? -digit : digit)));
        value /= 10;
    }
    if (negative) {
        out.insert(out.begin(), '-');
    }
    return out;
}

// Text of `units` × 10^-scale with exactly `scale` decimals.
std::string fixedText(Units units, int scale) {
    bool negative = units < 0;
    std::string digits = digitsOf(negative ? -units : units);
    size_t decimals = static_cast<size_t>(scale);
    // Zeros are added in front until one digit is left for the whole part: 5 units at scale 2
    // become "005" and then "0.05".
    if (digits.size() <= decimals) {
        digits = std::string(decimals + 1 - digits.size(), '0').append(digits);
    }
    std::string out = negative ? "-" : "";
    out.append(digits, 0, digits.size() - decimals);
    if (decimals > 0) {
        out.append(".").append(digits, digits.size() - decimals, decimals);
    }
    return out;
}

} // namespace

std::optional<Decimal> Decimal::parse(std::string_view text) {
    size_t at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) {
        negative = text[at++] == '-';
    }
    Units units = 0;
    int digits = 0, fraction = 0;
    bool seenPoint = false, seenDigit = false;
    for (; at < text.size(); ++at) {
        char c = text[at];
        if (c == '.' && !seenPoint) {
            seenPoint = true;
            continue;
        }
        if (c < '0' || c > '9') {
            break;
        }
        seenDigit = true;
        // Leading zeros are not significant, so "0.001" counts as one digit.
        if (units != 0 || c != '0') {
            ++digits;
        }
        units = units * 10 + (c - '0');
        fraction += seenPoint ? 1 : 0;
        // Checked for each character, so `units` stops growing long before 128 bits, however long
        // the text is.
        if (digits > kMaxDigits) {
            return std::nullopt;
        }
    }
    if (!seenDigit) {
        return std::nullopt;
    }
    int exponent = 0;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        char* end = nullptr;
        std::string rest(text.substr(at + 1));
        long value = std::strtol(rest.c_str(), &end, 10);
        // "1e" is refused for its empty exponent, and an exponent too large for `long` is clamped
        // by strtol and so still fails the range test.
        if (rest.empty() || *end != '\0' || value > 40 || value < -40) {
            return std::nullopt;
        }
        exponent = static_cast<int>(value);
        at = text.size();
    }
    if (at != text.size()) {
        return std::nullopt;
    }
    // An exponent only shifts the point: "1.25e1" has 125 units, two decimals and exponent 1, so
    // scale 1, which is 12.5.
    int scale = fraction - exponent;
    if (scale < 0) {
        // A negative scale means zeros to append, and they count as digits: "1e2" has scale -2,
        // needs three digits and becomes 100 units at scale 0.
        if (digits - scale > kMaxDigits) {
            return std::nullopt;
        }
        units *= powerOfTen(-scale);
        scale = 0;
    }
    // Zeros beyond the eighteenth decimal can go without changing the value; any other digit there
    // makes the text refused, not rounded.
    while (scale > kMaxScale && units % 10 == 0) {
        units /= 10;
        --scale;
    }
    if (scale > kMaxScale) {
        return std::nullopt;
    }
    return Decimal(negative ? -units : units, scale);
}

std::optional<Decimal> Decimal::fromJson(const Json& number) {
    if (number.is_boolean()) {
        return fromInteger(number.get<bool>() ? 1 : 0);
    }
    // Unsigned numbers take the text route below, since those above the `long long` range would
    // wrap here.
    if (number.is_number_integer() && !number.is_number_unsigned()) {
        return fromInteger(number.get<long long>());
    }
    if (number.is_number()) {
        // The writer's shortest text gives back the digits the sender wrote.
        return parse(number.dump());
    }
    return std::nullopt;
}

std::string Decimal::stringValueTwoDecimalDigits() const {
    if (scale_ <= 2) {
        return fixedText(units_ * powerOfTen(2 - scale_), 2);
    }
    Units divisor = powerOfTen(scale_ - 2);
    Units quotient = units_ / divisor;
    Units remainder = units_ % divisor;
    Units twice = 2 * (remainder < 0 ? -remainder : remainder);
    // An exact half moves only an odd quotient: 1.005 gives 100 remainder 5 and stays "1.00",
    // while 1.015 gives 101 remainder 5 and becomes "1.02".
    if (twice > divisor || (twice == divisor && quotient % 2 != 0)) {
        quotient += units_ < 0 ? -1 : 1;
    }
    return fixedText(quotient, 2);
}

std::string Decimal::toString() const {
    Units units = units_;
    int scale = scale_;
    // Stopping at scale 0 protects the zeros of the whole part: 1.50 shortens to "1.5", but 10
    // stays "10".
    while (scale > 0 && units % 10 == 0) {
        units /= 10;
        --scale;
    }
    return fixedText(units, scale);
}

Json Decimal::toJson() const {
    std::string text = toString();
    if (text.find('.') == std::string::npos) {
        // Parsing the text makes a JSON integer, so 10 is not written as 10.0; the last argument
        // turns off exceptions.
        return Json::parse(text, nullptr, false);
    }
    return toDouble();
}

double Decimal::toDouble() const {
    return std::strtod(toString().c_str(), nullptr);
}

void Decimal::align(Decimal& a, Decimal& b) {
    // Raising the smaller scale keeps both values exact: 1.5 against 0.25 becomes 150 against 25
    // units at scale 2. This is also why 1.50 and 1.5 compare equal.
    while (a.scale_ < b.scale_) {
        a.units_ *= 10;
        ++a.scale_;
    }
    while (b.scale_ < a.scale_) {
        b.units_ *= 10;
        ++b.scale_;
    }
}

Decimal Decimal::operator+(const Decimal& other) const {
    Decimal a = *this, b = other;
    align(a, b);
    return Decimal(a.units_ + b.units_, a.scale_);
}

Decimal Decimal::operator-(const Decimal& other) const {
    Decimal a = *this, b = other;
    align(a, b);
    return Decimal(a.units_ - b.units_, a.scale_);
}

std::strong_ordering Decimal::operator<=>(const Decimal& other) const {
    Decimal a = *this, b = other;
    align(a, b);
    return a.units_ <=> b.units_;
}

} // namespace payment
