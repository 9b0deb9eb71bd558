/*
 * Checks form sections: which field classes they build, how fields are looked up by ref, when
 * toggle conditions hold and what makes a section unreadable. Most tests start from one fixture
 * and change a single part of it. The plain section lets each field's type choose its class, while
 * the image section builds image fields throughout. Errors in fields or toggle conditions refuse
 * the whole section, so nothing is shown with a part missing.
 */
#include "payment/model/KLVJSSignupImageTableSection.h"
#include "payment/model/KLVJSSignupTableSection.h"

#include "CapturedLog.h"
#include "FixtureFile.h"

#include <gtest/gtest.h>

namespace payment {
namespace {

using testing::CapturedLog;
using testing::fixtureJson;

TEST(FormSectionTest, ReadsFieldsOfTheirConcreteClass) {
    auto section =
        KLVJSSignupTableSection::initWithJson(fixtureJson("sections", "section_toggled.json"));
    ASSERT_TRUE(section);
    EXPECT_EQ(section->ref(), "company_section");
    EXPECT_EQ(section->title(), "Company");
    auto fields = section->fields();
    ASSERT_EQ(fields.size(), 4u);
    EXPECT_STREQ(fields[0]->className(), "KLVJSSignupTableSectionGenericField");
    EXPECT_STREQ(fields[1]->className(), "KLVJSSignupTableFieldSetCreditCard");
    // The fieldset is kept apart from the four fields and has its own getter.
    ASSERT_TRUE(section->fieldset());
    EXPECT_EQ(section->fieldset()->ref(), "owner");

    // Choices are two levels deep: a titled group, then the values with their own title and ref.
    auto choices = section->tableSectionGenericFieldForRef("business_type")->possibleValues();
    ASSERT_EQ(choices.size(), 1u);
    EXPECT_EQ(choices[0]->title(), "Kinds");
    ASSERT_EQ(choices[0]->values().size(), 2u);
    EXPECT_EQ(choices[0]->values()[1]->title(), "Public");
    EXPECT_EQ(choices[0]->values()[1]->ref(), "plc");
}

// The same JSON is read by the other section class. Its card entry keeps the credit card type but
// becomes an image field; the fieldset is still a generic field.
TEST(FormSectionTest, ImageSectionBuildsImageFieldsOnly) {
    auto section =
        KLVJSSignupImageTableSection::initWithJson(fixtureJson("sections", "section_toggled.json"));
    ASSERT_TRUE(section);
    for (const auto& field : section->fields()) {
        EXPECT_STREQ(field->className(), "KLVJSSignupTableImageSectionField");
    }
    EXPECT_EQ(section->fields()[1]->type(), KLVSignupFieldTypeCreditCard);
    EXPECT_STREQ(section->fieldset()->className(), "KLVJSSignupTableSectionGenericField");
}

// The generic lookup returns null for "card" because that field is a card set, though the plain
// lookup finds it. "owner" belongs to the fieldset, which neither lookup is expected to search
// here.
TEST(FormSectionTest, LookupTakesTheFirstFieldWithTheRef) {
    auto section =
        KLVJSSignupTableSection::initWithJson(fixtureJson("sections", "section_toggled.json"));
    ASSERT_TRUE(section);
    auto fields = section->fields();
    EXPECT_EQ(section->tableSectionFieldForRef("company_name"), fields[0]);
    EXPECT_EQ(section->tableSectionGenericFieldForRef("company_name"), fields[0]);
    EXPECT_EQ(section->tableSectionFieldForRef("card"), fields[1]);
    EXPECT_FALSE(section->tableSectionGenericFieldForRef("card"));
    EXPECT_FALSE(section->tableSectionFieldForRef("owner"));
    EXPECT_FALSE(section->tableSectionFieldForRef(std::nullopt));
}

// The entered value must be a string equal to one of the allowed ones, here ltd or plc. The number
// 1 and an array holding ltd do not match, and other entries such as "other" are ignored. Anything
// but an object counts as nothing entered.
TEST(FormSectionTest, ToggleConditionsHoldForOneOfTheirValues) {
    auto section =
        KLVJSSignupTableSection::initWithJson(fixtureJson("sections", "section_toggled.json"));
    ASSERT_TRUE(section);
    struct Case {
        Json entered;
        bool shown;
    };
    for (const Case& c :
         {Case{{{"business_type", "ltd"}}, true},
          Case{{{"business_type", "plc"}, {"other", 1}}, true},
          Case{{{"business_type", "sole"}}, false}, Case{{{"business_type", 1}}, false},
          Case{{{"business_type", {"ltd"}}}, false}, Case{{{"company_name", "ltd"}}, false},
          Case{Json::object(), false}, Case{Json::array(), false}}) {
        SCOPED_TRACE(c.entered.dump());
        EXPECT_EQ(section->checkToggleConditions(c.entered), c.shown);
    }
}

// The answer is no both for conditions that fail and for a section that has none. A caller that
// hides sections on this result must first find out whether conditions exist. A null in the JSON
// is accepted like a missing key.
TEST(FormSectionTest, WithoutConditionsTheCheckSaysNo) {
    Json json = fixtureJson("sections", "section_toggled.json");
    json.erase("toggle_conditions");
    auto section = KLVJSSignupTableSection::initWithJson(json);
    ASSERT_TRUE(section);
    EXPECT_FALSE(section->checkToggleConditions({{"business_type", "ltd"}}));
    json["toggle_conditions"] = nullptr;
    EXPECT_TRUE(KLVJSSignupTableSection::initWithJson(json));
}

// The cases are a missing ref, missing values, a value that is no string, a ref that is no string,
// plain text, and a single condition not wrapped in an array. Each one refuses the section in both
// classes.
TEST(FormSectionTest, MalformedToggleConditionsRefuseTheSection) {
    for (const Json& conditions :
         {Json{{{"values", {"ltd"}}}}, Json{{{"field_ref", "business_type"}}},
          Json{{{"field_ref", "business_type"}, {"values", {"ltd", 3}}}},
          Json{{{"field_ref", 4}, {"values", {"ltd"}}}}, Json("business_type"),
          Json{{"field_ref", "business_type"}, {"values", {"ltd"}}}}) {
        SCOPED_TRACE(conditions.dump());
        Json json = fixtureJson("sections", "section_toggled.json");
        json["toggle_conditions"] = conditions;
        // A new capture for each case keeps the count at two: one line from each of the two
        // classes. The line names the section's ref, so the bad form can be found from the log.
        CapturedLog log;
        EXPECT_FALSE(KLVJSSignupTableSection::initWithJson(json));
        EXPECT_FALSE(KLVJSSignupImageTableSection::initWithJson(json));
        ASSERT_EQ(CapturedLog::lines().size(), 2u);
        EXPECT_NE(CapturedLog::lines()[0].find("company_section"), std::string::npos);
    }
}

TEST(FormSectionTest, AFieldThatDoesNotReadRefusesTheSection) {
    Json json = fixtureJson("sections", "section_toggled.json");
    // This field lacks a ref. Unlike a bad accessory or choice, which only empties its list, it
    // refuses the whole section. A missing field list is refused too, but an empty one is
    // accepted.
    json["fields"].push_back(Json{{"type", "text"}});
    EXPECT_FALSE(KLVJSSignupTableSection::initWithJson(json));
    json.erase("fields");
    EXPECT_FALSE(KLVJSSignupTableSection::initWithJson(json));
    json["fields"] = Json::array();
    EXPECT_TRUE(KLVJSSignupTableSection::initWithJson(json));
}

TEST(FormSectionTest, WritesBackWhatItRead) {
    Json json = fixtureJson("sections", "section_toggled.json");
    auto section = KLVJSSignupTableSection::initWithJson(json);
    ASSERT_TRUE(section);
    Json written = section->proxyForJson();
    EXPECT_EQ(written["toggle_conditions"], json["toggle_conditions"]);
    EXPECT_EQ(written["fieldset"]["ref"], "owner");
    // The first output is not compared with the input as a whole, because writing can add keys
    // such as empty lists. Instead the output must read back and then write itself unchanged.
    auto reread = KLVJSSignupTableSection::initWithJson(written);
    ASSERT_TRUE(reread);
    EXPECT_EQ(reread->proxyForJson(), written);
}

} // namespace
} // namespace payment
