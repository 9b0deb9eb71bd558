/*
 * Checks the screen records: which class each type string builds, which screens are refused with
 * which log lines, and what the readers return when a member is absent or unusable. Screens are
 * built through KLVJSSignupScreen::initWithJson, which picks the class from the type, so tests
 * that need subclass members cast the result and check the cast first. Three tests share
 * supp_info.json, so a change to that file touches all of them. The image test also sets the main
 * screen profile before it reads anything.
 */
#include "payment/model/KLVJSCheckoutCardScheme.h"
#include "payment/model/KLVJSSignupGenericTableScreen.h"
#include "payment/model/KLVJSSignupImageTableSection.h"
#include "payment/model/KLVJSSignupInformationScreen.h"
#include "payment/model/KLVJSSignupScreen.h"

#include "platform/ui/MainScreen.h"

#include "CapturedLog.h"
#include "FixtureFile.h"

#include <gtest/gtest.h>

#include <cctype>

namespace payment {
namespace {

// Gives null when the fixture is refused, just as initWithJson does. The pointer has the base
// type, so members of a subclass need a cast.
std::shared_ptr<KLVJSSignupScreen> screenFrom(const std::string& name) {
    return KLVJSSignupScreen::initWithJson(testing::fixtureJson("screens", name));
}

std::string upperCased(std::string text) {
    for (char& c : text) {
        // toupper is undefined for negative values other than EOF, and char may be signed, so the
        // cast to unsigned char has to come first.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
}

std::string capitalised(std::string text) {
    // Changes the first letter only, so app_select becomes App_select and not App_Select.
    text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    return text;
}

TEST(SignupScreen, EveryTypeStringInAnyLetterCaseBuildsItsClass) {
    const Json table = testing::fixtureJson("screens", "type_table.json");
    for (const Json& entry : table["types"]) {
        const std::string type = entry["type"].get<std::string>();
        for (const std::string& written : {type, upperCased(type), capitalised(type)}) {
            SCOPED_TRACE(written);
            // One body serves all types, so it has to carry whatever any of the classes requires.
            // It is copied afresh for each spelling and only the type differs.
            Json json = table["every_member"];
            json["type"] = written;
            auto screen = KLVJSSignupScreen::initWithJson(json);
            ASSERT_NE(screen, nullptr);
            EXPECT_STREQ(screen->className(), entry["class"].get<std::string>().c_str());
            EXPECT_EQ(static_cast<int>(screen->type()), entry["number"].get<int>());
            // The lookup ignores letter case, but the spelling from the JSON is kept as it came.
            EXPECT_EQ(screen->typeInternalString(), written);
            EXPECT_EQ(screen->title(), "Title");
        }
    }
}

TEST(SignupScreen, RefusalsAndTheirLogLines) {
    const Json cases = testing::fixtureJson("screens", "refusals.json");
    for (const Json& entry : cases) {
        SCOPED_TRACE(entry["case"].get<std::string>());
        // A new capture for each entry keeps the lines of one refusal out of the next. The whole
        // list is compared, so an additional line fails as well as a missing one.
        testing::CapturedLog log;
        EXPECT_EQ(KLVJSSignupScreen::initWithJson(entry["screen"]), nullptr);
        EXPECT_EQ(log.lines(), entry["log"].get<std::vector<std::string>>());
    }
}

TEST(SignupScreen, AppSelectWithoutSectionsHasNone) {
    // A missing sections key does not refuse this type; the screen comes out with an empty list.
    auto screen = KLVJSSignupScreen::initWithJson(Json{{"type", "app_select"}});
    auto table = std::dynamic_pointer_cast<KLVJSSignupGenericTableScreen>(screen);
    ASSERT_NE(table, nullptr);
    EXPECT_TRUE(table->sections().empty());
}

TEST(SignupScreen, PaymentOptionsDoNotReadSections) {
    // The nested braces make an array holding one section object. The same shape is accepted for
    // other types further down, so the section is missing from the output because of the screen
    // type, not because it is malformed.
    auto screen = KLVJSSignupScreen::initWithJson(Json{
        {"type", "payment_options"}, {"sections", {{{"ref", "a"}, {"fields", Json::array()}}}}});
    ASSERT_NE(screen, nullptr);
    EXPECT_STREQ(screen->className(), "KLVJSSignupScreen");
    EXPECT_FALSE(screen->proxyForJson().contains("sections"));
}

TEST(SignupScreen, MalformedButtonsAreSkippedOnceAndLogged) {
    testing::CapturedLog log;
    auto screen = screenFrom("buttons.json");
    ASSERT_NE(screen, nullptr);
    std::vector<std::string> names;
    for (const auto& button : screen->buttons()) {
        names.push_back(button->name().value_or(""));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Back", "Next", "Next again"}));
    // The numbers are positions in the JSON array, not among the three buttons kept. Entry 3
    // leaves two lines: the button first says why it was refused, then the list reader says which
    // entry it skipped.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{
                               "KLVJSSignupButton: skipped malformed entry 1 of \"buttons\"",
                               "KLVJSSignupButton refused: its confirmation is invalid",
                               "KLVJSSignupButton: skipped malformed entry 3 of \"buttons\"",
                               "KLVJSSignupButton: skipped malformed entry 4 of \"buttons\"",
                           }));
    EXPECT_EQ(screen->buttonForRef(std::string("next"))->name(), "Next");
    // A ref that no kept button has and no ref at all both give null, so callers have to check the
    // result.
    EXPECT_EQ(screen->buttonForRef(std::string("delete")), nullptr);
    EXPECT_EQ(screen->buttonForRef(std::nullopt), nullptr);
}

TEST(SignupScreen, FlagsAndDefaults) {
    auto screen = screenFrom("supp_info.json");
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(screen->progress());
    EXPECT_FALSE(screen->isSkippable());
    EXPECT_TRUE(screen->buttons().empty());
    const Json written = screen->proxyForJson();
    // Unset progress is written as -1 although its reader returns no value, and a screen without
    // buttons still writes an empty array.
    EXPECT_EQ(written["progress"], -1);
    EXPECT_EQ(written["buttons"], Json::array());
    EXPECT_EQ(written["type"], "signature");

    // skippable arrives as a number and is read as a flag. The progress of 0.5 can be compared
    // exactly because binary floating point holds it without rounding.
    for (const auto& [skippable, expected] :
         {std::pair{Json(0), false}, std::pair{Json(1), true}}) {
        auto flagged = KLVJSSignupScreen::initWithJson(
            Json{{"type", "tx_failed"}, {"skippable", skippable}, {"progress", 0.5}});
        EXPECT_EQ(flagged->isSkippable(), expected);
        EXPECT_EQ(flagged->progress(), 0.5);
    }
}

TEST(SignupScreen, SupplementaryReadersTakeOnlyTheirKind) {
    auto screen = screenFrom("supp_info.json");
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->cancelButtonText(), "Cancel");
    EXPECT_EQ(screen->cardNumber(), "**** **** **** 1111");
    // An entry without usable text leaves only its own reader unset; the readers after it still
    // return their values.
    EXPECT_FALSE(screen->cardholderName());
    EXPECT_FALSE(screen->legalText());
    EXPECT_EQ(screen->legalTextShort(), "I agree");
    EXPECT_EQ(screen->payButtonText(), "Pay 12.00");
    EXPECT_EQ(screen->businessName(), "Corner Bakery");
    EXPECT_FALSE(screen->paymentOptionsDisabledText());
    ASSERT_NE(screen->transactionMessages(), nullptr);
    EXPECT_EQ((*screen->transactionMessages())["insert_card"], "Insert the card");
    EXPECT_EQ(screen->signatureScreenType(), KLVSignatureScreenTypeElv);
}

TEST(SignupScreen, SignatureScreenTypeIsComparedExactly) {
    // Only the exact spelling counts, so Signature_ELV falls back to the standard type just as an
    // empty string does. The type of the screen itself, by contrast, is matched in any letter
    // case.
    for (const auto& [text, expected] :
         {std::pair{"signature_elv_long", KLVSignatureScreenTypeElvLong},
          std::pair{"Signature_ELV", KLVSignatureScreenTypeStandard},
          std::pair{"", KLVSignatureScreenTypeStandard}}) {
        auto screen = KLVJSSignupScreen::initWithJson(
            Json{{"type", "signature"}, {"supp_info", {{"signature_screen_type", text}}}});
        EXPECT_EQ(screen->signatureScreenType(), expected) << text;
    }
}

TEST(SignupScreen, ImageResourcesFromTheImagesDictionary) {
    platform::ui::DeviceProfile profile = platform::ui::DeviceProfile::phone568();
    // Scale 2 goes with the @2x address expected below, so the profile is set before any image
    // resource is asked for.
    profile.scale = 2;
    platform::ui::setMainScreen(profile);
    auto screen = screenFrom("supp_info.json");
    ASSERT_NE(screen->cardSchemeLogo(), nullptr);
    EXPECT_EQ(screen->imageResourceURLStringForRef(std::string("card_scheme_logo")),
              "https://cdn.example.org/visa@2x.png");
    EXPECT_EQ(screen->imageResourceForRef(std::string("broken")), nullptr);
    EXPECT_EQ(screen->imageResourceForRef(std::string("missing")), nullptr);
    EXPECT_EQ(screen->imageResourceForRef(std::nullopt), nullptr);

    // Here images is a string instead of a dictionary. It is ignored and does not refuse the
    // screen, so the logo is simply null.
    auto withoutImages = KLVJSSignupScreen::initWithJson(
        Json{{"type", "signature"}, {"supp_info", {{"images", "card_scheme_logo"}}}});
    EXPECT_EQ(withoutImages->cardSchemeLogo(), nullptr);
}

TEST(SignupScreen, TextMessageReadersFollowTheirChain) {
    auto screen =
        std::dynamic_pointer_cast<KLVJSSignupGenericTableScreen>(screenFrom("sms_entry.json"));
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->type(), KLVSignupScreenType::SmsEntry);
    EXPECT_EQ(screen->messageSMSEntry(), "Customer's mobile number");
    EXPECT_EQ(screen->smsEntryTextFieldPlaceholder(), "+43 660 1234567");
    ASSERT_NE(screen->phoneSpec(), nullptr);
    EXPECT_EQ(screen->messageSMSSent(), "");
    EXPECT_EQ(screen->messageSMSPending(), "Waiting for the customer");
    EXPECT_EQ(screen->buttonTitleSendSMS(), "Send");
    EXPECT_EQ(screen->buttonTitleCheckStatus(), "Check");
    EXPECT_EQ(screen->buttonTitleCancelCheckout(), "Cancel payment");

    // With an empty section list the chain ends at its first link. The entry message and the send
    // button title are then unset and the phone spec is null, but the pending message is an empty
    // string, so a check for a missing value would not notice it.
    auto bare = std::dynamic_pointer_cast<KLVJSSignupGenericTableScreen>(
        KLVJSSignupScreen::initWithJson(Json{{"type", "sms_entry"}, {"sections", Json::array()}}));
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->sectionSMSEntry(), nullptr);
    EXPECT_FALSE(bare->messageSMSEntry());
    EXPECT_EQ(bare->phoneSpec(), nullptr);
    EXPECT_FALSE(bare->buttonTitleSendSMS());
    EXPECT_EQ(bare->messageSMSPending(), "");
}

TEST(SignupScreen, UploadImageSectionsAreImageSections) {
    auto screen =
        std::dynamic_pointer_cast<KLVJSSignupGenericTableScreen>(KLVJSSignupScreen::initWithJson(
            Json{{"type", "upload_image"},
                 {"sections", {{{"ref", "front"}, {"fields", Json::array()}}}}}));
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->sections().size(), 1u);
    EXPECT_NE(std::dynamic_pointer_cast<KLVJSSignupImageTableSection>(screen->sections()[0]),
              nullptr);
    // Compares pointers: the lookup returns the section the screen holds, not a new one.
    EXPECT_EQ(screen->sectionForRef(std::string("front")), screen->sections()[0]);
    EXPECT_EQ(screen->sectionForRef(std::nullopt), nullptr);

    // The same section JSON under another screen type must not become an image section, which
    // shows that the screen type picks the section class.
    auto table =
        std::dynamic_pointer_cast<KLVJSSignupGenericTableScreen>(KLVJSSignupScreen::initWithJson(
            Json{{"type", "generic_table"},
                 {"sections", {{{"ref", "front"}, {"fields", Json::array()}}}}}));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(std::dynamic_pointer_cast<KLVJSSignupImageTableSection>(table->sections()[0]),
              nullptr);
}

TEST(SignupScreen, InformationScreenNeedsNoneOfItsOwnMembers) {
    // The type alone is enough for this screen, so code that shows it has to cope with an unset
    // url and a null switch control.
    auto screen = std::dynamic_pointer_cast<KLVJSSignupInformationScreen>(
        KLVJSSignupScreen::initWithJson(Json{{"type", "information"}}));
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(screen->url());
    EXPECT_EQ(screen->switchControl(), nullptr);
}

TEST(SignupScreen, DescriptionShowsTypeAsStringAndNumber) {
    auto screen = KLVJSSignupScreen::initWithJson(
        Json{{"type", "Tipping"}, {"title", "Tip"}, {"sections", Json::array()}});
    // The capital T is kept from the JSON, while 109 is the number of the type it was matched to.
    // Renumbering the enum would break this check.
    EXPECT_NE(screen->description().find("Tipping/109"), std::string::npos);
}

} // namespace
} // namespace payment
