/*
 * Checks the decimal type used for amounts: parsing, rounding, exact arithmetic and the way to and
 * from JSON. Cases are written as text because a double literal would already have lost the digits
 * under test. Operations that can leave the supported range return an optional, and the tests
 * expect it to be empty instead of holding a wrapped or clipped number.
 */
#include "payment/model/Decimal.h"

#include <gtest/gtest.h>

using payment::Decimal;
using payment::Json;

TEST(Decimal, TwoDecimalText) {
    struct Case {
        const char* in;
        const char* out;
    };
    // Ties go to the even digit: 1.005 gives 1.00 and 1.015 gives 1.02. 2.675 must give 2.68,
    // although the nearest double lies just below the tie. A negative value that rounds to zero
    // loses its sign.
    const Case cases[] = {
        {"12.5", "12.50"}, {"3", "3.00"},      {"0.1", "0.10"},     {"1.005", "1.00"},
        {"1.015", "1.02"}, {"0.125", "0.12"},  {"2.675", "2.68"},   {"-4.555", "-4.56"},
        {"1e2", "100.00"}, {"-0.004", "0.00"}, {"19.999", "20.00"},
    };
    for (const Case& c : cases) {
        auto value = Decimal::parse(c.in);
        ASSERT_TRUE(value) << c.in;
        EXPECT_EQ(value->stringValueTwoDecimalDigits(), c.out) << c.in;
    }
}

TEST(Decimal, RefusesWhatIsNotANumber) {
    // The whole text must be a number, so "12a" is not read as 12. The last two of the well-formed
    // ones, 1e999 and the 22 digits, are refused for their size.
    for (const char* text :
         {"", "-", ".", "1.2.3", "12a", "1e", "1e999", "0x10", "1234567890123456789012"}) {
        EXPECT_FALSE(Decimal::parse(text)) << text;
    }
}

TEST(Decimal, ExactArithmeticAndComparison) {
    auto sum = *Decimal::parse("0.1") + *Decimal::parse("0.2");
    EXPECT_EQ(sum, *Decimal::parse("0.3"));
    EXPECT_EQ(*Decimal::parse("10.0"), Decimal::fromInteger(10));
    EXPECT_LT(*Decimal::parse("9.99"), Decimal::fromInteger(10));
    EXPECT_EQ(Decimal::parse("12.50")->toString(), "12.5");
    EXPECT_EQ(Decimal::parse("-0.50")->toString(), "-0.5");
}

TEST(Decimal, FromJsonKeepsTheDigitsAsWritten) {
    EXPECT_EQ(Decimal::fromJson(Json::parse("2.675"))->stringValueTwoDecimalDigits(), "2.68");
    EXPECT_EQ(Decimal::fromJson(Json::parse("10"))->toString(), "10");
    // A JSON string is refused even though its text would parse; only JSON numbers count here.
    EXPECT_FALSE(Decimal::fromJson(Json("10")));
    EXPECT_EQ(Decimal::parse("12.5")->toJson(), Json(12.5));
    EXPECT_EQ(Decimal::parse("12.0")->toJson(), Json(12));
}

namespace {

// Dereferences without a check, so it must be given only text that parses.
Decimal d(const char* text) {
    return *Decimal::parse(text);
}

} // namespace

TEST(Decimal, DivisionRoundsOnceToTheContextsPlaces) {
    using payment::DecimalRounding;
    struct Case {
        const char* a;
        const char* b;
        int scale;
        DecimalRounding rounding;
        const char* out;
    };
    // Down cuts towards zero and Floor goes towards minus infinity, so -2/3 gives -0.66 and -0.67.
    // HalfUp moves ties away from zero: -0.125 becomes -0.13, while HalfEven turns 0.125 into
    // 0.12.
    const Case cases[] = {
        {"11.90", "1.19", 4, DecimalRounding::HalfEven, "10"},
        {"11.90", "1.07", 4, DecimalRounding::HalfEven, "11.1215"},
        {"1", "3", 2, DecimalRounding::HalfEven, "0.33"},
        {"2", "3", 2, DecimalRounding::Down, "0.66"},
        {"-2", "3", 2, DecimalRounding::Down, "-0.66"},
        {"-2", "3", 2, DecimalRounding::Floor, "-0.67"},
        {"0.125", "1", 2, DecimalRounding::HalfEven, "0.12"},
        {"0.135", "1", 2, DecimalRounding::HalfEven, "0.14"},
        {"0.125", "1", 2, DecimalRounding::HalfUp, "0.13"},
        {"-0.125", "1", 2, DecimalRounding::HalfUp, "-0.13"},
        {"0.121", "1", 2, DecimalRounding::Up, "0.13"},
        {"12.34", "0.1", 1, DecimalRounding::Down, "123.4"},
        {"1234.5", "10", 1, DecimalRounding::Down, "123.4"},
    };
    for (const Case& c : cases) {
        auto q = d(c.a).dividedBy(d(c.b), {c.scale, c.rounding});
        ASSERT_TRUE(q) << c.a << " / " << c.b;
        EXPECT_EQ(*q, d(c.out)) << c.a << " / " << c.b << " gave " << q->toString();
    }
}

TEST(Decimal, ArithmeticOutOfRangeGivesNone) {
    EXPECT_FALSE(d("1").dividedBy(d("0"), {2, payment::DecimalRounding::HalfEven}));
    // The quotient itself is small; it is the 19 places asked for that are refused.
    EXPECT_FALSE(d("1").dividedBy(d("3"), {19, payment::DecimalRounding::HalfEven}));
    EXPECT_FALSE(d("999999999999999999").multipliedBy(d("10")));
    EXPECT_FALSE(d("999999999").multipliedByPowerOf10(10));
    // The quotient is 10 to the 18th, too large once two places are asked for.
    EXPECT_FALSE(d("1").dividedBy(d("0.000000000000000001"), {2, payment::DecimalRounding::Down}));
}

TEST(Decimal, ProductsArePreciseAndShiftsMoveThePoint) {
    // Products keep all their places, here six; getting back to 11.90 takes the explicit rounding
    // further down.
    EXPECT_EQ(*d("11.1215").multipliedBy(d("1.07")), d("11.900005"));
    EXPECT_EQ(*d("0.1").multipliedBy(d("0.2")), d("0.02"));
    EXPECT_EQ(*d("1.25").multipliedByPowerOf10(2), d("125"));
    EXPECT_EQ(*d("125").multipliedByPowerOf10(-3), d("0.125"));
    EXPECT_EQ(d("11.900005").rounded({2, payment::DecimalRounding::HalfEven}), d("11.90"));
    // Rounding never pads: 1.5 rounded to four places keeps its single one.
    EXPECT_EQ(d("1.5").rounded({4, payment::DecimalRounding::Down}).scale(), 1);
    EXPECT_TRUE(d("-1.25").negated() == d("1.25"));
}
