#include "payment/model/Decimal.h"

#include <gtest/gtest.h>

using payment::Decimal;
using payment::Json;

TEST(Decimal, TwoDecimalText) {
    struct Case {
        const char* in;
        const char* out;
    };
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
    EXPECT_FALSE(Decimal::fromJson(Json("10")));
    EXPECT_EQ(Decimal::parse("12.5")->toJson(), Json(12.5));
    EXPECT_EQ(Decimal::parse("12.0")->toJson(), Json(12));
}
