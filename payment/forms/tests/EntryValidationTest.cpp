// The checks of a text entry and of a date entry, and the values they deliver.
#include "payment/forms/NRVCashierDateFormatter2.h"
#include "payment/forms/QBooleanElement.h"
#include "payment/forms/QDateTimeInlineElement.h"
#include "payment/forms/QEntryElement.h"
#include "payment/forms/QGroupedRadioElement.h"
#include "payment/forms/QHashValue.h"
#include "payment/forms/QRootElement.h"

#include <gtest/gtest.h>

namespace payment {
namespace {

// Counts seconds from the epoch: at(86400 + 3600) is 1970-01-02 01:00 GMT, as the formatter test
// below confirms.
Date at(long long seconds) {
    return Date{} + std::chrono::seconds(seconds);
}

// The SHA-256 of no bytes. Both digest functions must give it for empty input, while an empty
// hashed field must not deliver it.
constexpr const char* kEmptyDigest =
    "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

// The fixed key matters to the value tests, which look for the result under "field".
std::shared_ptr<QEntryElement> entry(std::optional<std::string> text) {
    auto element = std::make_shared<QEntryElement>(std::nullopt, std::move(text), std::nullopt);
    element->setKey(std::string("field"));
    return element;
}

// Asks one question of many set-ups. The first flag selects the checks made while typing, the
// second takes away the excuse an optional field has: with the text "letters" against a digit
// pattern, an optional field passes with false and fails with true.
TEST(EntryValidation, StepsAndFlagCombinations) {
    struct Case {
        const char* name;
        std::optional<std::string> text;
        std::function<void(QEntryElement&)> setUp;
        bool duringEntry;
        bool ignoreOptional;
        bool valid;
    };
    // Left without anchors so that the number of matches shows: the final check wants exactly one,
    // so "a1b" passes with one, "12" fails with two and "abc" fails with none.
    auto digits = [](QEntryElement& e) {
        e.setRegexStringAfterInput(std::string("[0-9]"));
    };
    auto typing = [](QEntryElement& e) {
        e.setRegexStringDuringInput(std::string("^[0-9]+$"));
    };
    auto optionalDigits = [&](QEntryElement& e) {
        digits(e);
        e.setIsOptional(true);
    };
    // Marks the field as refused by the server. That outweighs a fitting pattern and being
    // optional once entry is over, but does not count while typing.
    auto rejected = [](QEntryElement& e) {
        e.setEnforceInvalidInput(true);
    };
    // For 4111 1111 1111 1111, doubling every second digit from the right gives 8 + 7 * 2 = 22,
    // the other eight add 8, and 30 divides by ten. Ending in 2 makes it 31, which fails.
    auto luhn = [](QEntryElement& e) {
        e.setShouldPassLuhnCheck(true);
    };
    const std::vector<Case> cases = {
        {"one digit among letters: one match", "a1b", digits, false, false, true},
        {"two digits: two matches", "12", digits, false, false, false},
        {"no digit: no match", "abc", digits, false, false, false},
        {"empty after entry", "", digits, false, false, false},
        {"no text after entry", std::nullopt, {}, false, false, false},
        {"empty while typing", "", typing, true, true, true},
        {"typing pattern refuses a letter", "12a", typing, true, true, false},
        {"typing pattern ignores the final one", "12",
         [&](QEntryElement& e) {
             // Both patterns are set: "12" has two matches for the final one and would fail it, so
             // passing shows that the typing pattern alone was asked.
             typing(e);
             digits(e);
         },
         true, true, true},
        {"optional field excused", "letters", optionalDigits, false, false, true},
        {"optional field with text judged on leaving", "letters", optionalDigits, false, true,
         false},
        {"optional empty field", "", optionalDigits, false, false, true},
        {"server-rejected field", "5",
         [&](QEntryElement& e) {
             // "5" matches the digit pattern once, so the refusal is the one reason left for the
             // field to be invalid.
             digits(e);
             rejected(e);
         },
         false, false, false},
        {"server-rejected while typing", "5", rejected, true, true, true},
        {"server-rejected even when optional", "5",
         [&](QEntryElement& e) {
             rejected(e);
             e.setIsOptional(true);
         },
         false, false, false},
        {"Luhn passes", "4111 1111 1111 1111", luhn, false, false, true},
        {"Luhn fails", "4111 1111 1111 1112", luhn, false, false, false},
        {"a pattern that does not compile is skipped", "anything",
         [](QEntryElement& e) { e.setRegexStringAfterInput(std::string("([")); }, false, false,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto element = entry(c.text);
        // The row without text has no set-up, and calling an empty function would throw.
        if (c.setUp)
            c.setUp(*element);
        EXPECT_EQ(element->isValidInputDuringEntry(c.duringEntry, c.ignoreOptional), c.valid);
    }
}

TEST(EntryValidation, PatternsCompileOnceAndAFailedOneLeavesNone) {
    auto element = entry("x");
    element->setRegexStringAfterInput(std::string("[a-z]"));
    auto compiled = element->regexAfterInput();
    ASSERT_TRUE(compiled);
    // Setting the same text again must keep the compiled pattern, so the pointers are compared.
    element->setRegexStringAfterInput(std::string("[a-z]"));
    EXPECT_EQ(element->regexAfterInput(), compiled);
    // A pattern that fails to compile must also drop the one before it, or the text would be
    // judged by a pattern no longer set.
    element->setRegexStringAfterInput(std::string("(unclosed"));
    EXPECT_EQ(element->regexAfterInput(), nullptr);
    element->setRegexStringAfterInput(std::nullopt);
    EXPECT_EQ(element->regexAfterInput(), nullptr);
}

TEST(EntryValidation, AHostilePatternRunsOutOfTimeAndCountsAsInvalid) {
    // Forty letters can be split into groups in 2^39 ways and the closing mark spoils each of
    // them, so a backtracking matcher without a limit would not return in useful time.
    auto element = entry(std::string(40, 'a') + "!");
    element->setRegexStringAfterInput(std::string("^(a+)+$"));
    EXPECT_FALSE(element->isValidInput());
}

// For 79927398713 the doubled digits add up to 28 and the others to 42, together 70, which passes;
// ending in 0 gives 67. "0" passes with a sum of zero, yet an empty text and a lone space fail, so
// at least one digit is required.
TEST(EntryValidation, LuhnTakesDigitsInSpaceSeparatedGroupsOnly) {
    struct Case {
        const char* text;
        bool passes;
    };
    const std::vector<Case> cases = {
        {"4111111111111111", true},
        {"4111 1111 1111 1111", true},
        {"79927398713", true},
        {"79927398710", false},
        {"4111-1111-1111-1111", false}, // dashes are not separators here
        {"abc", false},
        {"", false},
        {" ", false},
        {"0", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(KLVEntryElementValidation::stringPassesLuhnCheck(c.text), c.passes);
    }
}

TEST(EntryValidation, ARepeatFieldMatchesAHashedFieldThroughItsDigest) {
    auto root = std::make_shared<QRootElement>();
    auto section = std::make_shared<QSection>();
    auto password = std::make_shared<QEntryElement>(std::nullopt, "s3cret", std::nullopt);
    password->setKey(std::string("password"));
    // The first field delivers a digest while the repeat field holds plain text, so the match has
    // to digest the repeat before comparing.
    password->setHashTextValue(true);
    auto again = std::make_shared<QEntryElement>(std::nullopt, "s3cret", std::nullopt);
    again->setKey(std::string("password_again"));
    again->setFieldToMatch(std::string("password"));
    section->addElement(password);
    section->addElement(again);
    root->addSection(section);

    EXPECT_TRUE(again->isValidInput());
    again->setTextValue(std::string("s3creT"));
    EXPECT_FALSE(again->isValidInput());
    // A key that no field carries leaves nothing to compare with, and the step passes.
    again->setFieldToMatch(std::string("nobody"));
    EXPECT_TRUE(again->isValidInput());
    again->setFieldToMatch(std::string("password"));
    password->setTextValue(std::nullopt); // wrote nothing: the step passes
    EXPECT_TRUE(again->isValidInput());
}

TEST(EntryValues, TextDigestsAndRemovedKeys) {
    // One object serves the whole test, so each fetch has to replace or remove what the one before
    // it left under the key.
    Json values = Json::object();
    auto element = entry("Hello");
    element->fetchValueIntoObject(values);
    EXPECT_EQ(values["field"], "Hello");

    element->setHashTextValue(true);
    element->fetchValueIntoObject(values);
    EXPECT_EQ(values["field"], sha256String("Hello"));
    EXPECT_EQ(values["field"], "185f8db32271fe25f561a6fc938b2e264306ec304eda518007d1764826381969");

    element->setTextValue(std::string(""));
    element->fetchValueIntoObject(values);
    EXPECT_FALSE(values.contains("field")); // not the digest of an empty text

    EXPECT_EQ(sha256String(""), kEmptyDigest);
    // The second way to a digest, through the value type with its hex description, must agree with
    // the string function.
    EXPECT_EQ(QHashValue::sha256HashWithData({}).description(), kEmptyDigest);

    auto bound = entry(std::nullopt);
    bound->bindToObject(Json{{"field", "typed"}});
    EXPECT_EQ(bound->textValue(), "typed");
}

TEST(EntryValues, DatesAreTheGmtDayAndBoundsAreExclusive) {
    auto date = std::make_shared<QDateTimeInlineElement>(std::nullopt, std::nullopt);
    date->setKey(std::string("day"));
    // Starts with an old value, since a date entry without a date must remove its key rather than
    // leave it.
    Json values = {{"day", "stale"}};
    date->fetchValueIntoObject(values);
    EXPECT_FALSE(values.contains("day"));
    EXPECT_FALSE(date->isValidInput());

    // 1 March 2024 00:30 at two hours east of GMT is 29 February 22:30 GMT.
    date->setDateValue(at(1709245800));
    date->fetchValueIntoObject(values);
    EXPECT_EQ(values["day"], "2024-02-29");
    // 1 March 2024 23:30 there is 21:30 GMT the same day.
    date->setDateValue(at(1709328600));
    date->fetchValueIntoObject(values);
    EXPECT_EQ(values["day"], "2024-03-01");

    // Bounds of 1000 and 2000 accept 1001 to 1999; the bounds themselves are refused.
    struct Case {
        long long date;
        bool valid;
    };
    date->setMinimumDate(at(1000));
    date->setMaximumDate(at(2000));
    for (const auto& c : std::vector<Case>{
             {999, false}, {1000, false}, {1001, true}, {1999, true}, {2000, false}}) {
        SCOPED_TRACE(c.date);
        date->setDateValue(at(c.date));
        EXPECT_EQ(date->isValidInput(), c.valid);
    }
    date->setMaximumDate(at(1000));
    date->setDateValue(at(1000));
    EXPECT_FALSE(date->isValidInput()); // equal bounds accept no date
    // The same date passes here because the bounds are not applied while typing.
    EXPECT_TRUE(date->isValidInputDuringEntry(true, true));
}

// Type 2 is the day and type 1 the full timestamp. Other types give nothing in either direction,
// rather than falling back to one of the two.
TEST(EntryValues, TheFormDateFormatterAnswersDayAndTimestampTypesOnly) {
    const auto& formatter = NRVCashierDateFormatter2::sharedInstance();
    EXPECT_EQ(formatter.stringForDate(at(86400 + 3600), 2), "1970-01-02");
    EXPECT_EQ(formatter.stringForDate(at(86400 + 3600), 1), "1970-01-02T01:00:00+0000");
    EXPECT_EQ(formatter.dateForString(std::string("1970-01-02"), 2), at(86400));
    for (long type : {0L, 3L}) {
        SCOPED_TRACE(type);
        EXPECT_EQ(formatter.stringForDate(at(0), type), std::nullopt);
        EXPECT_EQ(formatter.dateForString(std::string("1970-01-02"), type), std::nullopt);
    }
    EXPECT_EQ(formatter.stringForDate(std::nullopt, 2), std::nullopt);
    // 93400 seconds lies 7000 past the second midnight, so it is cut back to 86400.
    EXPECT_EQ(NRVCashierDateFormatter2::dateAtMidnightWithGMT(at(86400 + 7000)), at(86400));
}

// What goes in must come out unchanged for a text, a date, a switch and a choice. The switch
// starts as false and the others empty, so the fetched values can come only from binding.
TEST(EntryValues, AFormBindsFromADictionaryAndFetchesTheSameBack) {
    auto root = std::make_shared<QRootElement>();
    auto section = std::make_shared<QSection>();
    auto name = entry(std::nullopt);
    auto day = std::make_shared<QDateTimeInlineElement>(std::nullopt, std::nullopt);
    day->setKey(std::string("day"));
    auto agree = std::make_shared<QBooleanElement>(std::nullopt, false);
    agree->setKey(std::string("agree"));
    auto kind = std::make_shared<QGroupedRadioElement>(
        QGroupedRadioElement::Groups{{{"a", "A"}}, {{"b", "B"}, {"c", "C"}}},
        std::vector<std::optional<std::string>>{std::nullopt, std::string("More")}, std::nullopt,
        std::nullopt);
    kind->setKey(std::string("kind"));
    for (const QElement::Ptr& element : std::vector<QElement::Ptr>{name, day, agree, kind})
        section->addElement(element);
    root->addSection(section);

    const Json given = {{"field", "Ada"}, {"day", "2020-01-02"}, {"agree", true}, {"kind", "c"}};
    root->bindToObject(given);
    // A choice is a group and an item in it, both counted from zero: "c" is the second item of the
    // second group.
    EXPECT_EQ(kind->selected(), (QGroupedRadioElement::Choice{1, 1}));
    Json fetched = Json::object();
    root->fetchValueIntoObject(fetched);
    EXPECT_EQ(fetched, given);
}

TEST(EntryValues, ADigestArchiveShorterThanTheBufferKeepsZeros) {
    // Digests of "abc" pin the hex text of both kinds; the MD5 one prints 32 digits where SHA-256
    // prints 64.
    auto sha = QHashValue::sha256HashWithData({'a', 'b', 'c'});
    EXPECT_EQ(sha.description(),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    auto md5 = QHashValue::md5HashWithData({'a', 'b', 'c'});
    EXPECT_EQ(md5.description(), "900150983cd24fb0d6963f7d28e17f72");
    auto same = QHashValue::initWithBuffer(platform::Bytes(sha.value().begin(), sha.value().end()),
                                           HashValueTypeMD5);
    ASSERT_TRUE(same);
    EXPECT_NE(*same, sha); // equal bytes, another type

    auto decoded = QHashValue::initWithCoder(Json{{"value", "AQID"}, {"type", 1}});
    ASSERT_TRUE(decoded);
    // The archived value fills three bytes, so index 2 is the last one written and the rest of the
    // buffer must read zero.
    EXPECT_EQ(decoded->value()[2], 3);
    for (size_t i = 3; i < QHashValue::kBufferSize; ++i)
        EXPECT_EQ(decoded->value()[i], 0) << i;
}

} // namespace
} // namespace payment
