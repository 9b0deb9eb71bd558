/*
 * Checks how form fields are built from JSON and what they answer.
 * KLVJSSignupTableSectionField::initWithJson picks the concrete class from the type, while the
 * image field class is built directly and ignores the type for that choice. Further tests cover
 * the keyboard table, optional and flag rules, the accessories that are matched against entered
 * text, and the credit card set with its named members. Several tests write the field back, since
 * reading an empty text as unset must not change what is written.
 */
#include "payment/model/KLVJSSignupTableFieldSetCreditCard.h"
#include "payment/model/KLVJSSignupTableImageSectionField.h"
#include "payment/model/KLVJSSignupTableSectionField.h"
#include "payment/model/KLVJSSignupTableSectionGenericField.h"

#include "CapturedLog.h"
#include "FixtureFile.h"

#include "platform/ui/MainScreen.h"

#include <gtest/gtest.h>

namespace payment {
namespace {

using testing::CapturedLog;
using testing::fixtureJson;

// Goes through the class-choosing initializer and then narrows the result. It returns null both
// when the JSON is refused and when another class was built, so a test should assert the pointer
// before using it.
std::shared_ptr<KLVJSSignupTableSectionGenericField> genericField(const Json& json) {
    return std::dynamic_pointer_cast<KLVJSSignupTableSectionGenericField>(
        KLVJSSignupTableSectionField::initWithJson(json));
}

TEST(FormFieldTest, ClusterBuildsTheClassTheTypeAsksFor) {
    for (const Json& testCase : fixtureJson("sections", "field_cluster.json")) {
        SCOPED_TRACE(testCase["case"].get<std::string>());
        auto field = KLVJSSignupTableSectionField::initWithJson(testCase["json"]);
        // A null class in the fixture marks JSON that must be refused; such a case has no type or
        // ref to compare.
        if (testCase["class"].is_null()) {
            EXPECT_FALSE(field);
            continue;
        }
        ASSERT_TRUE(field);
        // One side is a std::string, so the texts are compared and not the addresses of two C
        // strings.
        EXPECT_EQ(field->className(), testCase["class"].get<std::string>());
        EXPECT_EQ(field->type(), testCase["type"].get<int>());
        EXPECT_EQ(field->ref(), testCase["json"]["ref"].get<std::string>());
    }
}

TEST(FormFieldTest, ImageFieldsAreBuiltDirectlyWhateverTheirType) {
    // The same cases are read again, this time against imageClass, because JSON that the
    // class-choosing initializer refuses may still suit an image field, or the reverse.
    for (const Json& testCase : fixtureJson("sections", "field_cluster.json")) {
        SCOPED_TRACE(testCase["case"].get<std::string>());
        auto field = KLVJSSignupTableImageSectionField::initWithJson(testCase["json"]);
        EXPECT_EQ(bool(field), !testCase["imageClass"].is_null());
    }
}

// The sent validation says optional 0, which would make a generic field required. The image field
// ignores it, stays optional and leaves both keys out when written, although it keeps the credit
// card type.
TEST(FormFieldTest, ImageFieldIgnoresValidationAndChoices) {
    Json json = {{"ref", "id_front"},
                 {"type", "credit_card"},
                 {"subtitle", "Front side"},
                 {"validation", {{"optional", 0}}},
                 {"possible_values", {{{"values", {{{"title", "A"}, {"ref", "a"}}}}}}}};
    auto field = KLVJSSignupTableImageSectionField::initWithJson(json);
    ASSERT_TRUE(field);
    EXPECT_EQ(field->type(), KLVSignupFieldTypeCreditCard);
    EXPECT_EQ(field->subtitle(), "Front side");
    EXPECT_TRUE(field->possibleValues().empty());
    EXPECT_TRUE(field->isOptional());
    Json written = field->proxyForJson();
    EXPECT_FALSE(written.contains("validation"));
    EXPECT_FALSE(written.contains("possible_values"));
}

TEST(FormFieldTest, KeyboardTableTellsAbsentFromUnknown) {
    for (const Json& testCase : fixtureJson("sections", "keyboards.json")) {
        Json json = {{"ref", "entry"}, {"type", "text"}};
        // The key is added only when the case has one. An absent keyboard type and an unknown one
        // can give different settings, so a default must not be filled in here.
        if (testCase.contains("keyboard_type")) {
            json["keyboard_type"] = testCase["keyboard_type"];
        }
        SCOPED_TRACE(json.dump());
        auto field = genericField(json);
        ASSERT_TRUE(field);
        // The order matches the fixture's triples: keyboard, autocorrection, autocapitalization.
        std::vector<int64_t> keyboard = {field->keyboardType(), field->autocorrectionType(),
                                         field->autocapitalizationType()};
        EXPECT_EQ(keyboard, testCase["keyboard"].get<std::vector<int64_t>>());
    }
}

// Setting the text also changes the numbers derived from it. The spelling "Phone" is kept as given
// and yields keyboard 5; clearing it returns to keyboard 0 with autocapitalization 1, the answer
// for no keyboard at all.
TEST(FormFieldTest, KeyboardSetterFollowsTheTable) {
    auto field = genericField({{"ref", "entry"}, {"type", "text"}});
    field->setKeyboardTypeInternalString("Phone");
    EXPECT_EQ(field->keyboardTypeInternalString(), "Phone");
    EXPECT_EQ(field->keyboardType(), 5);
    field->setKeyboardTypeInternalString(std::nullopt);
    EXPECT_EQ(field->keyboardType(), 0);
    EXPECT_EQ(field->autocapitalizationType(), 1);
}

TEST(FormFieldTest, WithoutValidationAFieldIsOptional) {
    auto field = genericField({{"ref", "entry"}, {"type", "text"}});
    ASSERT_TRUE(field);
    EXPECT_TRUE(field->isOptional());
    // With no validation sent, two calls give different objects, so a change made to one of them
    // would not show in the next. A validation that was sent is the same object each time.
    EXPECT_NE(field->validation(), field->validation());
    EXPECT_FALSE(field->proxyForJson().contains("validation"));

    // Sending any validation changes the default: one without an optional flag makes the field
    // required, whereas no validation at all leaves it optional.
    auto required =
        genericField({{"ref", "entry"}, {"type", "text"}, {"validation", {{"regex", "."}}}});
    EXPECT_FALSE(required->isOptional());
    EXPECT_EQ(required->validation(), required->validation());
}

// Numbers and booleans count as truth values, but text does not: "yes" leaves the field enabled.
TEST(FormFieldTest, FlagsAreTruthValues) {
    auto field = genericField(
        {{"ref", "entry"}, {"type", "text"}, {"disabled", 1}, {"masked", true}, {"hashed", 0}});
    EXPECT_TRUE(field->isDisabled());
    EXPECT_TRUE(field->isMasked());
    EXPECT_FALSE(field->isHashed());
    auto plain = genericField({{"ref", "entry"}, {"type", "text"}, {"disabled", "yes"}});
    EXPECT_FALSE(plain->isDisabled());
}

TEST(FormFieldTest, AccessorySelectionExampleReadsAndWritesBack) {
    platform::ui::setMainScreen(platform::ui::DeviceProfile::phone568());
    Json json = fixtureJson("sections", "accessories.json");
    auto field = genericField(json);
    ASSERT_TRUE(field);
    auto accessories = field->accessories();
    // Order matters, as the expected results are positions in this list. Text that fits neither
    // card pattern, such as 6011, gets the third accessory, and so do unset and empty text.
    ASSERT_EQ(accessories.size(), 3u);
    EXPECT_EQ(field->accessoryMatchingString("4111 1111"), accessories[0]);
    EXPECT_EQ(field->accessoryMatchingString("5500"), accessories[1]);
    EXPECT_EQ(field->accessoryMatchingString("6011"), accessories[2]);
    EXPECT_EQ(field->accessoryMatchingString(std::nullopt), accessories[2]);
    EXPECT_EQ(field->accessoryMatchingString(""), accessories[2]);
    EXPECT_EQ(field->proxyForJson()["accessories"], json["accessories"]);

    EXPECT_EQ(accessories[1]->imageURLString(), "https://cdn.example.org/brand5@2x.png");
    EXPECT_FALSE(accessories[0]->imageURLString());
}

// The second call must return the very same image, so decoding happens once. The second accessory
// has only an image URL, and image() stays null for it because the getter does not load from the
// network. A picture given through setImage is returned as it is.
TEST(FormFieldTest, AccessoryImageDecodesOnceAndOnlyFromAPicture) {
    auto accessories = genericField(fixtureJson("sections", "accessories.json"))->accessories();
    auto image = accessories[0]->image();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), 1);
    EXPECT_EQ(accessories[0]->image(), image);
    EXPECT_FALSE(accessories[1]->image());
    EXPECT_FALSE(accessories[2]->image());
    accessories[2]->setImage(image);
    EXPECT_EQ(accessories[2]->image(), image);
}

// The unclosed pattern does not stop the accessory from being read. Once it fails to compile, any
// present text matches and only unset text does not.
TEST(FormFieldTest, AccessoryWithoutUsablePatternMatchesEverythingButNone) {
    auto accessory = KLVJSSignupFieldAccessory::initWithJson(Json{{"regex", "([0-9"}});
    ASSERT_TRUE(accessory);
    // The capture starts after reading, so the single line counted below comes from the matching
    // calls. Three matches and a regex() call log the failure once, which means it is remembered
    // and not retried each time.
    CapturedLog log;
    EXPECT_TRUE(accessory->isMatchingString("anything"));
    EXPECT_TRUE(accessory->isMatchingString("4111"));
    EXPECT_FALSE(accessory->isMatchingString(std::nullopt));
    EXPECT_FALSE(accessory->regex());
    EXPECT_EQ(CapturedLog::lines().size(), 1u);
    // A new pattern text must discard the remembered failure, otherwise "8" would still match.
    // setRegex then takes over from the text with a ready pattern, and neither step logs.
    accessory->setRegexString("^9");
    EXPECT_FALSE(accessory->isMatchingString("8"));
    EXPECT_TRUE(accessory->isMatchingString("98"));
    accessory->setRegex(ServerPattern::compile("^8"));
    EXPECT_TRUE(accessory->isMatchingString("8"));
    EXPECT_EQ(CapturedLog::lines().size(), 1u);
}

TEST(FormFieldTest, AnAccessoryOrChoiceThatDoesNotReadDropsTheWholeList) {
    Json json = fixtureJson("sections", "accessories.json");
    // A bare string is no accessory, and the choice below has a title but no ref. Either one
    // empties its whole list, while the field itself is still read. With no accessories left,
    // matching returns null.
    json["accessories"].push_back("^4");
    json["possible_values"] = {{{"group_name", "Kinds"}, {"values", {{{"title", "Limited"}}}}}};
    auto field = genericField(json);
    ASSERT_TRUE(field);
    EXPECT_TRUE(field->accessories().empty());
    EXPECT_TRUE(field->possibleValues().empty());
    EXPECT_FALSE(field->accessoryMatchingString("4111"));
}

TEST(FormFieldTest, EmptyTextsAreUnsetAndWrittenBackEmpty) {
    auto field = genericField({{"ref", "entry"},
                               {"type", "text"},
                               {"default_value", ""},
                               {"placeholder_text", ""},
                               {"info_url", ""}});
    EXPECT_FALSE(field->defaultValue());
    EXPECT_FALSE(field->placeHolderText());
    EXPECT_FALSE(field->infoUrl());
    Json written = field->proxyForJson();
    EXPECT_EQ(written["default_value"], "");
    EXPECT_EQ(written["placeholder_text"], "");
    // No choices were sent, yet an empty array is written, so the output can hold keys that the
    // input lacked.
    EXPECT_EQ(written["possible_values"], Json::array());
}

TEST(FormFieldTest, CardFieldSetKeepsItsMembersInDisplayOrder) {
    auto set = std::dynamic_pointer_cast<KLVJSSignupTableFieldSetCreditCard>(
        KLVJSSignupTableSectionField::initWithJson(fixtureJson("sections", "card_fieldset.json")));
    ASSERT_TRUE(set);
    std::vector<std::string> refs;
    for (const auto& field : set->displayedFields()) {
        // The question mark would make a member without a ref visible in the comparison below.
        refs.push_back(field->ref().value_or("?"));
    }
    EXPECT_EQ(refs, (std::vector<std::string>{"number", "expiration"}));
    EXPECT_TRUE(set->fieldForKey("number")->validation()->enforcesLuhnCheck());
    EXPECT_EQ(set->fieldForKey("name"), set->fields()->name());
    // cvv is a valid member name that has no field in this fixture, while "Number" fails because
    // keys are case-sensitive. "fields" is the key of the object around the members and not a
    // member itself.
    for (const char* key : {"cvv", "pin", "Number", "fields", ""}) {
        EXPECT_FALSE(set->fieldForKey(key)) << key;
    }
    EXPECT_FALSE(set->fieldForKey(std::nullopt));
}

// The name list fixes the order, and the descriptor table must hold an entry under each of those
// names with the same JSON key. Each entry is optional, so a set may leave members out. A new
// member has to be added in both places.
TEST(FormFieldTest, CardMembersHaveTheFormOrder) {
    std::vector<std::string_view> names(
        KLVJSSignupTableFieldSetCreditCardMembers::kMemberNames.begin(),
        KLVJSSignupTableFieldSetCreditCardMembers::kMemberNames.end());
    EXPECT_EQ(names, (std::vector<std::string_view>{"name", "number", "cvv", "expiration",
                                                    "expiration_year", "expiration_month"}));
    KLVJSSignupTableFieldSetCreditCardMembers members;
    TablePtr table = members.jsonDescriptors();
    for (std::string_view name : names) {
        ASSERT_TRUE(table->count(name)) << name;
        EXPECT_EQ(table->find(name)->second->jsonKey(), name);
        EXPECT_TRUE(table->find(name)->second->isOptional());
    }
}

TEST(FormFieldTest, CardMembersAreGenericFieldsEvenForCardType) {
    Json json = fixtureJson("sections", "card_fieldset.json");
    // In a section this type builds a card set. Inside a set it must still give a generic field,
    // so sets do not nest.
    json["fields"]["cvv"] = {{"ref", "cvv"}, {"type", "credit_card"}};
    auto set = std::dynamic_pointer_cast<KLVJSSignupTableFieldSetCreditCard>(
        KLVJSSignupTableSectionField::initWithJson(json));
    ASSERT_TRUE(set);
    ASSERT_TRUE(set->fieldForKey("cvv"));
    EXPECT_STREQ(set->fieldForKey("cvv")->className(), "KLVJSSignupTableSectionGenericField");
}

} // namespace
} // namespace payment
