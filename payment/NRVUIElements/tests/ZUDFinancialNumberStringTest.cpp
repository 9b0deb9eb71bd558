/*
 * Types keys into a ZUDFinancialNumberString one at a time and checks the answer, the decimal
 * amount and the shown text after each. The main test is a table: configure prepares a fresh
 * amount for each case, then the steps run in order on that one object, so each step starts from
 * the result of the one before. The remaining tests cover an amount that has no value yet, a text
 * supplied with the amount, and formatter changes made after typing has begun.
 */
#include "payment/NRVUIElements/ZUDFinancialNumberString.h"

#include <gtest/gtest.h>

namespace payment {
namespace {

// The text must be a well-formed number, because the parse result is dereferenced directly.
Decimal decimal(const char* text) {
    return *Decimal::parse(text);
}

struct Step {
    // An empty string is backspace, while nullopt means that no key came at all and is refused.
    std::optional<std::string_view> key;
    // Not the same as "the amount changed": 0 typed on zero answers true and changes nothing, and
    // kForwardDelete answers false although it resets the amount to zero.
    bool answer;
    const char* amount; // after the key
    const char* text;
};

struct Case {
    const char* name;
    const char* locale;
    const char* currency;
    // Without a start the amount has no value at all, which is different from starting at "0".
    std::optional<const char*> start;
    std::optional<const char*> maximum;
    std::vector<Step> steps;
};

// Amounts without the currency sign, as the amount field shows them.
void configure(ZUDFinancialNumberString& amount, const Case& c) {
    amount.numberFormatter().setLocale(c.locale);
    amount.numberFormatter().setCurrencyCode(c.currency);
    amount.numberFormatter().setCurrencySymbol("");
    if (c.start) {
        amount.setDecimalNumber(decimal(*c.start));
    }
    if (c.maximum) {
        amount.setMaximumDecimalNumber(decimal(*c.maximum));
    }
}

const std::string_view kDelete = ZUDFinancialNumberString::kForwardDelete;

TEST(ZUDFinancialNumberStringTest, KeysShiftDigitsInFromTheRight) {
    // The maximum itself is allowed: 100000 and 0 give exactly 1000000, and any further digit is
    // refused. The length limit counts the grouped text: 1,234,567,890,123.45 has 20 characters,
    // and one more digit would make 21. Backspace still works at either limit.
    const std::vector<Case> cases = {
        {"two places",
         "en_US",
         "USD",
         {},
         {},
         {{"1", true, "0.01", "0.01"},
          {"2", true, "0.12", "0.12"},
          {"5", true, "1.25", "1.25"},
          {"", true, "0.12", "0.12"},
          {"00", true, "12", "12.00"}}},
        {"zero places",
         "en_US",
         "JPY",
         {},
         {},
         {{"1", true, "1", "1"},
          {"2", true, "12", "12"},
          {"00", true, "1200", "1,200"},
          {"", true, "120", "120"}}},
        {"separator counts as 00",
         "en_US",
         "USD",
         "0.12",
         {},
         {{".", true, "12", "12.00"}, {",", false, "12", "12.00"}}},
        {"German separator counts as 00",
         "de_DE",
         "EUR",
         "0.12",
         {},
         {{",", true, "12", "12,00"}, {".", false, "12", "12,00"}}},
        {"zero on zero, backspace on zero",
         "en_US",
         "USD",
         "0",
         {},
         {{"0", true, "0", "0.00"}, {"", false, "0", "0.00"}}},
        {"digit past the maximum",
         "en_US",
         "USD",
         "999999.99",
         "1000000",
         {{"9", false, "999999.99", "999,999.99"}, {"", true, "99999.99", "99,999.99"}}},
        {"exactly the maximum",
         "en_US",
         "USD",
         "100000",
         "1000000",
         {{"0", true, "1000000", "1,000,000.00"},
          {"1", false, "1000000", "1,000,000.00"},
          {"0", false, "1000000", "1,000,000.00"},
          {"00", false, "1000000", "1,000,000.00"}}},
        {"twenty characters",
         "en_US",
         "USD",
         "123456789012.34",
         {},
         {{"5", true, "1234567890123.45", "1,234,567,890,123.45"},
          {"6", false, "1234567890123.45", "1,234,567,890,123.45"},
          {"00", false, "1234567890123.45", "1,234,567,890,123.45"},
          {"", true, "123456789012.34", "123,456,789,012.34"}}},
        {"refused keys",
         "en_US",
         "USD",
         "1.25",
         {},
         {{"12", false, "1.25", "1.25"},
          {"a", false, "1.25", "1.25"},
          {std::nullopt, false, "1.25", "1.25"},
          {"000", false, "1.25", "1.25"},
          {"\xC3\xA4", false, "1.25", "1.25"},
          {kDelete, false, "0", "0.00"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZUDFinancialNumberString amount;
        configure(amount, c);
        for (const Step& step : c.steps) {
            SCOPED_TRACE(std::string(step.key.value_or("(none)")));
            EXPECT_EQ(amount.appendString(step.key), step.answer);
            // Stops the test here when there is no value, since the next line dereferences it.
            ASSERT_TRUE(amount.decimalNumber());
            EXPECT_EQ(*amount.decimalNumber(), decimal(step.amount));
            EXPECT_EQ(amount.currentString(), step.text);
        }
    }
}

TEST(ZUDFinancialNumberStringTest, NewAmountIsEmptyUntilTheFirstChange) {
    ZUDFinancialNumberString amount;
    EXPECT_FALSE(amount.decimalNumber());
    EXPECT_EQ(amount.currentString(), "");
    amount.numberFormatter().setLocale("en_US");
    amount.numberFormatter().setCurrencyCode("EUR");
    // The missing amount counts as zero, so the first 7 gives 0.07.
    EXPECT_TRUE(amount.appendString("7"));
    // The literal is split because a hex escape takes in every hex digit that follows, and the 0
    // would become part of \xAC.
    EXPECT_EQ(amount.currentString(), "\xE2\x82\xAC"
                                      "0.07");
    amount.clearAll();
    // Clearing leaves a zero that is shown, not the empty state of a new amount.
    EXPECT_EQ(*amount.decimalNumber(), Decimal());
    EXPECT_EQ(amount.currentString(), "\xE2\x82\xAC"
                                      "0.00");
}

TEST(ZUDFinancialNumberStringTest, GivenTextShowsUntilTheNextChange) {
    ZUDFinancialNumberString amount;
    amount.numberFormatter().setLocale("de_DE");
    amount.numberFormatter().setCurrencyCode("EUR");
    amount.setDecimalNumber(decimal("3.5"), "three and a half");
    EXPECT_EQ(amount.currentString(), "three and a half");
    // The key works on the number and not on the given text: 3.5 times ten plus 0.01 is 35.01.
    EXPECT_TRUE(amount.appendString("1"));
    // The sign's no-break space went with the trimming.
    EXPECT_EQ(amount.currentString(), "35,01\xC2\xA0\xE2\x82\xAC");
    amount.numberFormatter().setCurrencySymbol("");
    // Formats the unchanged amount again, so the new currency symbol takes effect without a key.
    amount.refreshText();
    EXPECT_EQ(amount.currentString(), "35,01");
}

TEST(ZUDFinancialNumberStringTest, FractionDigitsSetLaterChangeOnlyLaterKeys) {
    ZUDFinancialNumberString amount;
    amount.numberFormatter().setLocale("en_US");
    amount.numberFormatter().setCurrencyCode("USD");
    amount.appendString("1");
    amount.numberFormatter().setMaximumFractionDigits(3);
    EXPECT_EQ(*amount.decimalNumber(), decimal("0.01"));
    // The existing 0.01 keeps its value; the new digit now lands in the third place, so 0.01 times
    // ten plus 0.002 gives 0.102.
    amount.appendString("2");
    EXPECT_EQ(*amount.decimalNumber(), decimal("0.102"));
    EXPECT_EQ(ZUDFinancialNumberString::typicalMaximumDecimalNumberForAmounts(),
              decimal("1000000"));
}

} // namespace
} // namespace payment
