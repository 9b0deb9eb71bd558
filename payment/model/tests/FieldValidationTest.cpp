/*
 * Reads validation rules from JSON and checks how forgiving the reader is. Most tests build a
 * KLVJSSignupValidation from a fixture or a small literal and query its getters; one also writes
 * the record back. The common rule is that a value of the wrong type or an unreadable nested part
 * leaves that getter unset, while the record itself is still returned.
 */
#include "payment/model/KLVJSSignupValidation.h"

#include "CapturedLog.h"
#include "FixtureFile.h"

#include <gtest/gtest.h>

namespace payment {
namespace {

using testing::fixtureJson;

TEST(FieldValidationTest, ReadsEveryKey) {
    auto validation =
        KLVJSSignupValidation::initWithJson(fixtureJson("validation", "validation_full.json"));
    ASSERT_TRUE(validation);
    EXPECT_TRUE(validation->isOptional());
    EXPECT_EQ(validation->regex(), "^[0-9]{5}$");
    EXPECT_EQ(validation->matches(), "email");
    EXPECT_EQ(validation->errorMessageDuringEntry(), "Digits only");
    // The bounds come back as optional JSON values, so both are checked before they are
    // dereferenced. The upper bound needs the LL suffix's type because it exceeds the signed
    // 32-bit range.
    ASSERT_TRUE(validation->min() && validation->max());
    EXPECT_EQ(*validation->min(), Json(946684800));
    EXPECT_EQ(*validation->max(), Json(4102444799LL));
    ASSERT_TRUE(validation->phoneSpec());
    EXPECT_EQ(validation->phoneSpec()->localPhoneValidationRule()->countryCode(), "at");
}

// The getters treat empty text as unset, but writing must still produce the empty string, so the
// keys are not lost on the way back.
TEST(FieldValidationTest, EmptyTextsAreUnsetAndWrittenBackEmpty) {
    auto validation =
        KLVJSSignupValidation::initWithJson(fixtureJson("validation", "validation_full.json"));
    ASSERT_TRUE(validation);
    EXPECT_FALSE(validation->regexDuringEntry());
    EXPECT_FALSE(validation->errorMessage());
    Json written = validation->proxyForJson();
    EXPECT_EQ(written["regex_during_typing"], "");
    EXPECT_EQ(written["error_message"], "");
}

// The type is compared with its exact spelling: luhn switches the check on, Luhn does not. Unknown
// names and even the number 7 still give a validation, just without a special check.
TEST(FieldValidationTest, SpecialChecksFollowTheExactType) {
    struct Case {
        Json type;
        bool luhn;
        bool phone;
    };
    for (const Case& c :
         {Case{"luhn", true, false}, Case{"Luhn", false, false}, Case{"phone", false, true},
          Case{"PHONE", false, false}, Case{"", false, false}, Case{"iban", false, false},
          Case{7, false, false}}) {
        SCOPED_TRACE(c.type.dump());
        auto validation = KLVJSSignupValidation::initWithJson(Json{{"type", c.type}});
        ASSERT_TRUE(validation);
        EXPECT_EQ(validation->enforcesLuhnCheck(), c.luhn);
        EXPECT_EQ(validation->isPhoneValidationRule(), c.phone);
    }
    EXPECT_FALSE(KLVJSSignupValidation::initWithJson(Json{{"type", ""}})->optionalInternalType());
}

// Absence of the flag means required. The number 1 and true count as yes, but the string "1" does
// not, so text is not converted.
TEST(FieldValidationTest, OptionalOnlyWhenTheBackEndSaysSo) {
    struct Case {
        Json json;
        bool optional;
    };
    for (const Case& c : {Case{Json::object(), false}, Case{{{"optional", 1}}, true},
                          Case{{{"optional", true}}, true}, Case{{{"optional", 0}}, false},
                          Case{{{"optional", "1"}}, false}}) {
        SCOPED_TRACE(c.json.dump());
        auto validation = KLVJSSignupValidation::initWithJson(c.json);
        ASSERT_TRUE(validation);
        EXPECT_EQ(validation->isOptional(), c.optional);
    }
}

// Without local_country the phone specification is dropped on its own. The Luhn check still holds,
// showing that the rest of the record was kept.
TEST(FieldValidationTest, PhoneSpecThatDoesNotReadLeavesTheValidation) {
    Json json = fixtureJson("validation", "validation_full.json");
    json["phone_spec"].erase("local_country");
    auto validation = KLVJSSignupValidation::initWithJson(json);
    ASSERT_TRUE(validation);
    EXPECT_FALSE(validation->phoneSpec());
    EXPECT_TRUE(validation->enforcesLuhnCheck());
}

TEST(FieldValidationTest, NeverRefusedForAWrongType) {
    // The last value is an array holding 1, not the number 1, so it does not make the field
    // optional.
    Json json = {{"regex", 5}, {"min", "yesterday"}, {"phone_spec", "de"}, {"optional", {1}}};
    auto validation = KLVJSSignupValidation::initWithJson(json);
    ASSERT_TRUE(validation);
    EXPECT_FALSE(validation->regex());
    EXPECT_FALSE(validation->min());
    EXPECT_FALSE(validation->phoneSpec());
    EXPECT_FALSE(validation->isOptional());
}

} // namespace
} // namespace payment
