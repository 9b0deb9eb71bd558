// Screens as the back end sends them, turned into forms.
#include "payment/forms/KLVFormElementPlugins.h"
#include "payment/forms/KLVSignupFormBuilder.h"
#include "payment/forms/QBooleanElement.h"
#include "payment/forms/QDateTimeInlineElement.h"
#include "payment/forms/QGroupedRadioElement.h"
#include "payment/forms/QMultilineElement.h"
#include "payment/model/KLVJSSignupOwnerScreen.h"
#include "payment/model/KLVJSSignupScreen.h"
#include "payment/model/KLVJSSignupTableFieldSetCreditCard.h"
#include "payment/model/KLVJSSignupTableSection.h"

#include <gtest/gtest.h>

namespace payment {
namespace {

std::shared_ptr<KLVJSSignupScreen> screen(const char* json) {
    return KLVJSSignupScreen::initWithJson(Json::parse(json));
}

// Goes through QRootElement rather than the builder, so the forwarding call is tested as well.
QRootElement::Ptr build(const char* json) {
    return QRootElement::initWithKLVJSSignupScreen(screen(json));
}

Date at(long long seconds) {
    return Date{} + std::chrono::seconds(seconds);
}

// A plain element standing in for the kinds other parts plug in, with the name they'd carry.
class PluggedElement : public QElement {
public:
    // The name tells a test which plug-in made a row and, for a web row, which address it was
    // given.
    explicit PluggedElement(std::string kind) : kind_(std::move(kind)) {}
    std::string className() const override { return kind_; }

private:
    std::string kind_;
};

// Fills the shared plug-in table before each test and empties it afterwards, so no test depends on
// what another left there. The owner controls are left unset on purpose: one test needs them
// absent, and another sets them itself.
class SignupFormBuilderTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& plugins = KLVFormElementPlugins::shared();
        plugins.webElement = [](const std::string& url) {
            return std::make_shared<PluggedElement>("web " + url);
        };
        plugins.signupCardElement = [](const auto&) {
            return std::make_shared<PluggedElement>("signup card");
        };
        plugins.paymentCardElement = [](const auto&) {
            return std::make_shared<PluggedElement>("payment card");
        };
        // Captures the fixture to record the images handed over, so a test can check what the
        // builder collected as well as the row it made.
        plugins.readerDetailsImageElement = [this](const KLVReaderDetailsImages& images) {
            readerImages = images;
            return std::make_shared<PluggedElement>("reader image");
        };
    }
    // The table outlives the fixture, and one of its functions points to the fixture, so it must
    // not survive the test.
    void TearDown() override { KLVFormElementPlugins::shared() = {}; }

    KLVReaderDetailsImages readerImages;
};

// One screen that several tests read from different sides. It mixes fields that become rows with
// ones that do not: a label, an image, a selection without values and an unknown type. It also
// pairs near-equal cases, such as web heights of 5 and 5.5, and two prominent buttons.
constexpr const char* kSignupForm = R"({
  "type": "generic_table", "title": "Your business", "subtitle": "Step 2",
  "sections": [
    {"title": "Login", "ref": "login", "fields": [
      {"ref": "email_address", "type": "text", "title": "E-mail", "default_value": "a@b.de",
       "placeholder_text": "you@example.com", "keyboard_type": "email",
       "validation": {"regex": "^[^@]+@[^@]+$", "regex_during_typing": "^[^ ]*$",
                      "error_message": "Check the address"}},
      {"ref": "password", "type": "text", "masked": true, "hashed": true,
       "validation": {"optional": false}},
      {"ref": "password_again", "type": "text", "masked": true,
       "validation": {"matches": "password", "error_message": ""}},
      {"ref": "iban", "type": "text", "validation": {"type": "luhn", "optional": true}},
      {"ref": "about", "type": "textarea", "disabled": true}
    ]},
    {"ref": "pictures", "fields": [
      {"ref": "label1", "type": "label", "title": "Note"},
      {"ref": "picture", "type": "image"}
    ]},
    {"ref": "more", "fields": [
      {"ref": "birthday", "type": "date", "default_value": "1980-05-17",
       "validation": {"min": 0, "max": 1000000000}},
      {"ref": "terms", "type": "webview", "default_value": "https://x/terms",
       "estimated_height": 5},
      {"ref": "faq", "type": "webview", "default_value": "https://x/faq",
       "estimated_height": 5.5},
      {"ref": "legal_form", "type": "selection", "title": "Legal form", "possible_values": [
        {"values": [{"ref": "sole", "title": "Sole trader"}]},
        {"group_name": "Companies", "values": [{"ref": "gmbh", "title": "GmbH"}]}]},
      {"ref": "empty_choice", "type": "selection", "possible_values": []},
      {"ref": "mystery", "type": "hologram"}
    ], "fieldset": {"ref": "card", "type": "credit_card", "display": ["number"],
                    "fields": {"number": {"ref": "number", "type": "text"}}}}
  ],
  "buttons": [
    {"ref": "back", "name": "Back"},
    {"ref": "next1", "name": "Next", "prominent": true},
    {"ref": "save", "name": "Save", "primary": true},
    {"ref": "next2", "name": "Continue", "prominent": true}
  ]
})";

// Serves two tests: without owner controls plugged in it must give no form, and with them a
// complete one.
constexpr const char* kOwnerScreen =
    R"({"type": "owner", "title": "Owners", "edit_owner_text": "Owners so far",
        "max_number_of_owners": 4, "min_number_of_owners": 1, "delete_button_text": "Delete",
        "add_button_text": "Add", "edit_owner_header": "Owner", "field_title_format": "%@",
        "sections": [], "buttons": [{"ref": "go", "name": "Go"}]})";

// The three screen sections come first, in order. The two buttons that are not prominent then
// follow in a section each, which makes five.
TEST_F(SignupFormBuilderTest, AGenericTableGivesOneSectionPerScreenSectionThenTheButtons) {
    auto root = build(kSignupForm);
    ASSERT_TRUE(root);
    EXPECT_TRUE(root->grouped());
    EXPECT_EQ(root->title(), "Your business");
    EXPECT_EQ(root->subtitle(), "Step 2");
    EXPECT_EQ(root->controllerName(), std::nullopt);

    // Rows stand in form order, so a row names its section and its place there follows from the
    // rows before it.
    struct Row {
        size_t section;
        const char* key;
        const char* kind;
        const char* action;
    };
    const std::vector<Row> rows = {
        {0, "email_address", "QEntryElement", "entryElementDidChange:"},
        {0, "password", "QEntryElement", "entryElementDidChange:"},
        {0, "password_again", "QEntryElement", "entryElementDidChange:"},
        {0, "iban", "QEntryElement", "entryElementDidChange:"},
        {0, "about", "QMultilineElement", "entryElementDidChange:"},
        {2, "birthday", "QDateTimeInlineElement", "entryElementDidChange:"},
        {2, "terms", "web https://x/terms", "entryElementDidChange:"},
        {2, "faq", "web https://x/faq", "entryElementDidChange:"},
        {2, "legal_form", "QGroupedRadioElement", "entryElementDidChange:"},
        {2, "card", "payment card", "entryElementDidChange:"},
        {3, "back", "QPECButtonElement", "handleButton:"},
        {4, "save", "QPECButtonElement", "handleButton:"},
    };
    const auto& sections = root->sections();
    ASSERT_EQ(sections.size(), 5u);
    // Counts the rows checked so far in each section, which is also the index of the next element
    // to compare.
    std::vector<size_t> seen(sections.size(), 0);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.key);
        const auto& elements = sections[row.section]->elements();
        // Stops the test before the index below could run past the end of the section.
        ASSERT_LT(seen[row.section], elements.size());
        const auto& element = elements[seen[row.section]++];
        EXPECT_EQ(element->key(), row.key);
        EXPECT_EQ(element->className(), row.kind);
        EXPECT_EQ(element->controllerAction(), row.action);
        EXPECT_TRUE(element->object());
    }
    // Comparing the counts at the end shows that no element went unlisted, so the fields that make
    // no row really left nothing behind.
    for (size_t s = 0; s < sections.size(); ++s)
        EXPECT_EQ(seen[s], sections[s]->elements().size()) << "section " << s;

    EXPECT_EQ(sections[0]->title(), "Login");
    EXPECT_EQ(sections[0]->key(), "login");
    EXPECT_EQ(std::dynamic_pointer_cast<KLVJSSignupTableSection>(sections[0]->object())->ref(),
              "login");
    EXPECT_EQ(sections[1]->key(), "pictures"); // label and image fields: empty, still there
}

// Follows each validation setting from the screen to the entry that enforces it, including what an
// absent setting means.
TEST_F(SignupFormBuilderTest, TextFieldsCarryTheirValidationAndKeyboard) {
    auto root = build(kSignupForm);
    ASSERT_TRUE(root);
    // Gives null when the key is absent or belongs to another kind of element.
    auto entry = [&](const char* key) {
        return std::dynamic_pointer_cast<QEntryElement>(root->elementWithKey(key));
    };
    auto email = entry("email_address");
    EXPECT_EQ(email->title(), "E-mail");
    EXPECT_EQ(email->textValue(), "a@b.de");
    EXPECT_EQ(email->placeholder(), "you@example.com");
    EXPECT_EQ(email->regexStringAfterInput(), "^[^@]+@[^@]+$");
    // The text alone would not show that the pattern compiled, so the compiled one is asked for
    // too.
    EXPECT_TRUE(email->regexAfterInput());
    EXPECT_EQ(email->regexStringDuringInput(), "^[^ ]*$");
    EXPECT_EQ(email->keyboardType(), 7);
    EXPECT_EQ(email->autocorrectionType(), 1);
    EXPECT_EQ(email->errorMessage(), "Check the address");
    // This field has a validation record that says nothing about being optional, which makes it
    // required. The field "about" has no record at all and is optional.
    EXPECT_FALSE(email->isOptional());

    auto password = entry("password");
    EXPECT_TRUE(password->secureTextEntry());
    EXPECT_TRUE(password->hashTextValue());
    EXPECT_FALSE(password->isOptional());

    auto again = entry("password_again");
    EXPECT_EQ(again->fieldToMatch(), "password");
    // Masked does not imply hashed: the screen sets the two apart, and the repeat field asks for
    // masking alone.
    EXPECT_FALSE(again->hashTextValue());
    EXPECT_EQ(again->errorMessage(), std::nullopt); // an empty message is no message

    auto iban = entry("iban");
    // The validation type "luhn" is what turns the check on; the field's name plays no part.
    EXPECT_TRUE(iban->shouldPassLuhnCheck());
    EXPECT_TRUE(iban->isOptional());

    auto about = entry("about");
    EXPECT_FALSE(about->enabled());
    EXPECT_TRUE(about->isOptional()); // no validation record: optional
}

TEST_F(SignupFormBuilderTest, DatesWebHeightsAndSelections) {
    auto root = build(kSignupForm);
    ASSERT_TRUE(root);
    auto date = std::dynamic_pointer_cast<QDateTimeInlineElement>(root->elementWithKey("birthday"));
    ASSERT_TRUE(date);
    EXPECT_EQ(date->dateValue(), at(327369600)); // 1980-05-17 00:00 GMT
    EXPECT_EQ(date->minimumDate(), at(0));       // a minimum of 0 is the epoch itself
    EXPECT_EQ(date->maximumDate(), at(1000000000));
    EXPECT_EQ(date->mode(), QDatePickerMode::Date);

    // An estimated height of 5 is too small to be used and gives way to 200, while 5.5 is kept as
    // it is.
    EXPECT_EQ(root->elementWithKey("terms")->height(), 200);
    EXPECT_EQ(root->elementWithKey("faq")->height(), 5.5);
    // The payment card's row has a fixed height; the signup card in a later test gets 200 instead.
    EXPECT_EQ(root->elementWithKey("card")->height(), 120);

    auto choice =
        std::dynamic_pointer_cast<QGroupedRadioElement>(root->elementWithKey("legal_form"));
    ASSERT_TRUE(choice);
    ASSERT_EQ(choice->groupTitles().size(), 2u);
    // A group without a name still takes a place in the titles, so that titles and item groups
    // keep the same index.
    EXPECT_EQ(choice->groupTitles()[0], std::nullopt);
    EXPECT_EQ(choice->groupTitles()[1], "Companies");
    ASSERT_EQ(choice->items()[1].size(), 1u);
    EXPECT_EQ(choice->controllerName(), "KLVDialogController");
    EXPECT_EQ(choice->selectedItem(), nullptr);

    Json values = Json::object();
    choice->fetchValueIntoObject(values);
    // With nothing chosen the key is left out, rather than sent as empty.
    EXPECT_FALSE(values.contains("legal_form"));
    // Second group, first item. The value sent is the item's key "gmbh" and not its title "GmbH".
    choice->setSelected(QGroupedRadioElement::Choice{1, 0});
    choice->fetchValueIntoObject(values);
    EXPECT_EQ(values["legal_form"], "gmbh");

    // A selection without values and an unknown field type are dropped quietly, and the rest of
    // the form is still built.
    EXPECT_EQ(root->elementWithKey("empty_choice"), nullptr);
    EXPECT_EQ(root->elementWithKey("mystery"), nullptr);
}

// The bar holds one button, so of "next1" and "next2" the later one stays. It starts disabled,
// while a button in the form starts enabled.
TEST_F(SignupFormBuilderTest, ProminentButtonsGoToTheBarDisabledAndTheLastWins) {
    auto root = build(kSignupForm);
    ASSERT_TRUE(root);
    auto bar = std::dynamic_pointer_cast<QButtonElement>(root->rightBarButtonElement());
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->key(), "next2");
    EXPECT_EQ(bar->title(), "Continue");
    EXPECT_EQ(bar->controllerAction(), "handleButton:");
    EXPECT_FALSE(bar->enabled());
    // Lookup goes through the sections, and a prominent button is in none of them, whether it
    // reached the bar or was replaced there.
    EXPECT_EQ(root->elementWithKey("next1"), nullptr);
    EXPECT_EQ(root->elementWithKey("next2"), nullptr);

    auto save = std::dynamic_pointer_cast<QPECButtonElement>(root->elementWithKey("save"));
    EXPECT_TRUE(save->primary());
    EXPECT_TRUE(save->enabled());
    EXPECT_FALSE(
        std::dynamic_pointer_cast<QPECButtonElement>(root->elementWithKey("back"))->primary());
    // No screen gives no section, rather than an empty one.
    EXPECT_EQ(KLVSignupFormBuilder::createButtonSection(nullptr), nullptr);
}

// The display list names the number alone, yet the set has a "name" field, and that makes it the
// signup card. The big form's set lacks one and becomes the payment card. The set stands before
// the fields in the text, but its row still goes last.
TEST_F(SignupFormBuilderTest, ACardSetWithANameIsTheSignupCardAndComesAfterTheLastField) {
    auto root = build(R"({"type": "generic_table", "sections": [{"ref": "s",
        "fieldset": {"ref": "card", "type": "credit_card", "display": ["number"],
                     "fields": {"name": {"ref": "holder", "type": "text"}}},
        "fields": [{"ref": "first", "type": "text"}, {"ref": "last", "type": "text"}]}]})");
    ASSERT_TRUE(root);
    const auto& elements = root->sections()[0]->elements();
    ASSERT_EQ(elements.size(), 3u);
    EXPECT_EQ(elements[0]->key(), "first");
    EXPECT_EQ(elements[1]->key(), "last");
    EXPECT_EQ(elements[2]->className(), "signup card");
    EXPECT_EQ(elements[2]->height(), 200);
}

// Tells three outcomes apart: no form at all, a form that names its controller, and a form that
// leaves the controller open. Empty section lists still give a form.
TEST_F(SignupFormBuilderTest, ScreenTypesChooseTheirForm) {
    struct Case {
        const char* json;
        bool hasRoot;
        std::optional<std::string> controller;
    };
    const std::vector<Case> cases = {
        {R"({"type": "transaction_progress"})", false, std::nullopt},
        {R"({"type": "information", "text": "Hello", "title": "Info"})", true,
         "KLVDialogController"},
        {R"({"type": "poll", "title": "Wait", "poll_time": 5})", true, "KLVPollDialogController"},
        {R"({"type": "upload_image", "sections": []})", true, std::nullopt},
        {R"({"type": "reader_payment", "sections": []})", true, std::nullopt},
        // No owner controls are plugged in: no half-built form.
        {kOwnerScreen, false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        auto root = build(c.json);
        EXPECT_EQ(static_cast<bool>(root), c.hasRoot);
        // A missing form was already judged above, and there is no controller name to read from
        // it.
        if (root) {
            EXPECT_EQ(root->controllerName(), c.controller);
        }
    }
    EXPECT_EQ(QRootElement::initWithKLVJSSignupScreen(nullptr), nullptr);
}

// Each part gets a section of its own: the page, the switch, then the button. With an address the
// content is a web row, and the number 1 as default value turns the switch on.
TEST_F(SignupFormBuilderTest, AnInformationScreenWithASwitch) {
    auto root = build(R"({"type": "information", "url": "https://x/info",
        "switch_control": {"ref": "agree", "text": "I agree", "default_value": 1,
                           "directive": {"action": "accept"}},
        "buttons": [{"ref": "ok", "name": "OK"}]})");
    ASSERT_TRUE(root);
    ASSERT_EQ(root->sections().size(), 3u);
    EXPECT_EQ(root->sections()[0]->elements()[0]->className(), "web https://x/info");
    auto toggle = std::dynamic_pointer_cast<QBooleanElement>(root->sections()[1]->elements()[0]);
    ASSERT_TRUE(toggle);
    EXPECT_EQ(toggle->title(), "I agree");
    EXPECT_TRUE(toggle->boolValue());
    EXPECT_EQ(toggle->controllerAction(), "handleSwitch:");
    EXPECT_EQ(root->sections()[2]->elements()[0]->key(), "ok");
}

// The image fields of all sections are gathered into one row, which takes the key of the first,
// "img1"; the text fields are passed over.
TEST_F(SignupFormBuilderTest, ReaderDetailsCollectTheImageFieldsAndTheirButtons) {
    auto root = build(R"({"type": "reader_details", "title": "Reader",
        "sections": [
          {"ref": "front", "fields": [{"ref": "t", "type": "text"}, {"ref": "img1", "type": "image"}]},
          {"ref": "text_only", "fields": [{"ref": "t2", "type": "text"}]},
          {"ref": "back", "fields": [{"ref": "img2", "type": "image"}]}],
        "buttons": [{"ref": "b1", "name": "Retake", "attach_to": "front"},
                    {"ref": "b2", "name": "Retake again", "attach_to": "front"},
                    {"ref": "done", "name": "Done"}]})");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->title(), "Reader");
    ASSERT_EQ(root->sections().size(), 2u);
    auto image = root->sections()[0]->elements()[0];
    EXPECT_EQ(image->key(), "img1");
    EXPECT_EQ(image->height(), 230);
    ASSERT_EQ(readerImages.fields.size(), 2u);
    EXPECT_EQ(readerImages.fields[1]->id(), "img2");
    // Two buttons attach to "front" and the later one, "b2", is kept. "done" attaches to nothing
    // and becomes an ordinary row below the image.
    ASSERT_EQ(readerImages.buttons.size(), 1u);
    EXPECT_EQ(readerImages.buttons[0]->ref(), "b2");
    EXPECT_EQ(root->sections()[1]->elements()[0]->key(), "done");

    // Without any image field there is nothing to show, so there is no form.
    EXPECT_EQ(build(R"({"type": "reader_details", "sections": [
        {"ref": "s", "fields": [{"ref": "t", "type": "text"}]}]})"),
              nullptr);
}

TEST_F(SignupFormBuilderTest, AnOwnerScreenListsOwnersAboveTheControls) {
    std::shared_ptr<KLVJSSignupOwnerScreen> given;
    // Keeps the screen it is handed, so the test can see that the plug-in was given the owner
    // screen.
    KLVFormElementPlugins::shared().ownerControlsElement = [&](const auto& screen) {
        given = screen;
        return std::make_shared<PluggedElement>("owner controls");
    };
    auto root = build(kOwnerScreen);
    ASSERT_TRUE(root);
    EXPECT_TRUE(given);
    EXPECT_EQ(root->controllerName(), "KLVOwnerDialogController");
    ASSERT_EQ(root->sections().size(), 3u);
    EXPECT_EQ(root->sections()[0]->title(), "Owners so far");
    // The owners' section starts without rows but is present from the outset, above the controls.
    EXPECT_TRUE(root->sections()[0]->elements().empty());
    EXPECT_EQ(root->sections()[1]->elements()[0]->className(), "owner controls");
    EXPECT_EQ(root->sections()[2]->elements()[0]->key(), "go");
}

// A day is read as midnight GMT, so 2020-02-29 gives 1582934400, and a whole number is taken as
// seconds since the epoch. "0" is a real date and must not be confused with having none. A month
// of 13 is refused rather than carried into the next year.
TEST(SignupFormDefaultDate, DaysSecondsAndRefusals) {
    struct Case {
        std::optional<std::string> text;
        std::optional<Date> date;
    };
    const std::vector<Case> cases = {
        {std::nullopt, std::nullopt},
        {"", std::nullopt},
        {"2020-02-29", at(1582934400)},
        {"86400", at(86400)},
        {"0", at(0)},
        {"12abc", std::nullopt}, // not a whole number: no date rather than 1 January 1970
        {"tomorrow", std::nullopt},
        {"2020-13-45", std::nullopt},
    };
    for (const auto& c : cases) {
        // Names the case on failure; a missing text needs a word of its own to be told from an
        // empty one.
        SCOPED_TRACE(c.text.value_or("(none)"));
        EXPECT_EQ(KLVSignupFormBuilder::defaultDate(c.text), c.date);
    }
}

} // namespace
} // namespace payment
