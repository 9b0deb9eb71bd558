// The owner list: its bounds, deleting, numbering of the answers and validity.
#include "payment/dialogs/KLVOwnerDialogController.h"
#include "payment/dialogs/KLVOwnerItemDialogController.h"
#include "payment/dialogs/QPECOwnerControlsElement.h"
#include "payment/dialogs/tests/SignupHarness.h"
#include "payment/forms/QEntryElement.h"
#include "payment/forms/QPECButtonElement.h"
#include "platform/ui/HeadlessHost.h"

#include <gtest/gtest.h>

namespace payment {
namespace {

namespace ui = platform::ui;
using nlohmann::json;
using namespace payment::test;

// An owner screen with one section of two fields. The bounds go in as given, even when the minimum
// is above the maximum, which one case below relies on.
json ownerScreen(int min, int max) {
    // The pattern needs at least one character and the field is not optional, so an owner with an
    // empty name is invalid. The email has no validation, which leaves the name alone to decide.
    json required = {{"optional", 0}, {"regex", ".+"}};
    return {{"type", "owner"},
            {"ref", "owners"},
            {"title", "Owners"},
            {"min_number_of_owners", min},
            {"max_number_of_owners", max},
            {"add_button_text", "Add owner"},
            {"delete_button_text", "Delete owner"},
            {"edit_owner_text", "Owners"},
            {"edit_owner_header", "New owner"},
            {"field_title_format", "%name%"},
            {"sections",
             json::array({{{"ref", "person"},
                           {"fields", json::array({{{"ref", "name"},
                                                    {"type", "text"},
                                                    {"default_value", "Ann"},
                                                    {"validation", required}},
                                                   {{"ref", "email"}, {"type", "text"}}})}}})},
            {"buttons", json::array({button("go", "Send", "submit_all")})}};
}

class OwnerDialogTest : public ::testing::Test {
protected:
    // Builds the list anew and replaces both controllers, so a test may call it once for each
    // case. Owners and entries fetched earlier belong to the old list.
    void make(int min, int max) {
        // This reading only proves that the screen's JSON is accepted; the list itself is built
        // from the step below. The JSON is kept in a member because readJson takes its address.
        auto record = std::dynamic_pointer_cast<KLVJSSignupScreen>(
            KLVJSSignupScreen::readJson(&(screenJson = ownerScreen(min, max))));
        ASSERT_NE(record, nullptr);
        stepController =
            KLVDialogStepController::initWithStep(stepFrom(step("s-1", json::array({screenJson}))));
        owners = std::dynamic_pointer_cast<KLVOwnerDialogController>(
            stepController->currentScreenController());
        ASSERT_NE(owners, nullptr);
        host.setRootViewController(owners);
        host.runPending();
    }
    std::shared_ptr<QRootElement> owner(size_t i) {
        // at() throws for an owner that does not exist, so a wrong index stops the test instead of
        // reading past the end.
        return std::dynamic_pointer_cast<QRootElement>(owners->ownerElements().at(i));
    }
    std::shared_ptr<QEntryElement> entry(size_t i, const char* key) {
        return std::dynamic_pointer_cast<QEntryElement>(owner(i)->elementWithKey(key));
    }
    // Relies on the delete button being the first element of the owner's last section.
    std::shared_ptr<QPECButtonElement> deleteButton(size_t i) {
        return std::dynamic_pointer_cast<QPECButtonElement>(
            owner(i)->sections().back()->elements().at(0));
    }

    ui::HeadlessHost host;
    json screenJson;
    std::shared_ptr<KLVDialogStepController> stepController;
    std::shared_ptr<KLVOwnerDialogController> owners;
};

TEST_F(OwnerDialogTest, TheListStartsAndGrowsWithinItsBounds) {
    struct Case {
        int min, max;
        size_t start;
        bool addEnabled;
        size_t afterThreeAdds;
        bool valid;
    };
    // With 0..3 the list starts with one owner although none is required, and three adds stop at
    // 3, not 4. With 2..2 it starts full, but the second owner's name is empty and so the list is
    // invalid. With 3..1 the maximum wins: one owner, and no more can be added.
    const Case cases[] = {
        {0, 3, 1, true, 3, true},
        {2, 2, 2, false, 2, false},
        {0, 0, 0, false, 0, true},
        {3, 1, 1, false, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.min) + ".." + std::to_string(c.max));
        make(c.min, c.max);
        ASSERT_EQ(owners->ownerElements().size(), c.start);
        ASSERT_NE(owners->controlsElement(), nullptr);
        EXPECT_EQ(owners->controlsElement()->addEnabled(), c.addEnabled);
        if (c.start > 0) {
            EXPECT_EQ(entry(0, "name")->textValue(), "Ann") << "the first owner keeps the defaults";
            // The default is already in the data that will be submitted, not just in the visible
            // entry.
            EXPECT_EQ((*owners->itemDataArray()[0])["name"], "Ann");
        }
        if (c.start > 1) {
            EXPECT_EQ(entry(1, "name")->textValue(), std::nullopt) << "later owners start empty";
        }
        // Checked before the adds, since each added owner starts with an empty required name.
        EXPECT_EQ(owners->allElementsAreValid(), c.valid);
        for (int i = 0; i < 3; ++i) {
            owners->handleAddButtonShowElement(false);
        }
        EXPECT_EQ(owners->ownerElements().size(), c.afterThreeAdds);
        // Owners and their answers are matched by index, so both lists must grow and stop
        // together.
        EXPECT_EQ(owners->itemDataArray().size(), c.afterThreeAdds);
    }
}

TEST_F(OwnerDialogTest, RequiredOwnersCountWhetherOrNotTheirFormWasOpened) {
    make(2, 2);
    EXPECT_FALSE(owners->allElementsAreValid()) << "the second owner was never opened";
    EXPECT_EQ(owners->ownerRowImages(), (std::vector<std::optional<std::string>>{
                                            "signup_ok_disclosure", "signup_error_disclosure"}));
    // Filling in the entry is enough: validity and row image follow without the owner's form being
    // opened.
    entry(1, "name")->setTextValue(std::string("Bob"));
    EXPECT_TRUE(owners->allElementsAreValid());
    EXPECT_EQ(owners->ownerRowImages()[1], "signup_ok_disclosure");
    EXPECT_TRUE(deleteButton(0)->hidden()) << "no owner can go below the minimum";
}

TEST_F(OwnerDialogTest, DeletingRenumbersTheOwnersAndTheirDeleteButtons) {
    make(0, 3);
    owners->handleAddButtonShowElement(false);
    owners->handleAddButtonShowElement(false);
    // One owner at the start and two adds make three. The pointer is kept to show that the same
    // owner moves up and is not built again.
    auto third = owner(2);
    owners->deleteElementAtIndex(0);
    ASSERT_EQ(owners->ownerElements().size(), 2u);
    EXPECT_EQ(owner(1), third);
    auto item = std::make_shared<KLVOwnerItemDialogController>(third);
    // The item screen is made after the deletion and reads its position from the owner, which must
    // now be 1 and no longer 2.
    EXPECT_EQ(item->index(), 1u);
    // The item screen is made by hand, so it needs the step controller before a press on its
    // delete button can reach the owner list.
    item->setStepController(stepController);
    auto pressed = deleteButton(1);
    item->internalHandleButton(*pressed);
    EXPECT_EQ(owners->ownerElements().size(), 1u) << "the former third owner was deleted as 1";
    // An index past the end is ignored; the last owner stays.
    owners->deleteElementAtIndex(5);
    EXPECT_EQ(owners->ownerElements().size(), 1u);
}

TEST_F(OwnerDialogTest, SubmittingNumbersEveryOwnersAnswers) {
    signupBackend().setRules(json::array());
    signupBackend().clearRequests();
    auto service = signupWebService();
    auto record = std::dynamic_pointer_cast<KLVJSSignupStep>(
        stepFrom(step("s-1", json::array({ownerScreen(0, 3)}))));
    stepController = KLVDialogStepController::initWithStep(record, {service.get(), nullptr});
    owners = std::dynamic_pointer_cast<KLVOwnerDialogController>(
        stepController->currentScreenController());
    host.setRootViewController(owners);
    // The list starts with one owner, so one add gives the two whose answers are written straight
    // into the data below.
    owners->handleAddButtonShowElement(false);
    *owners->itemDataArray()[0] = {{"name", "Ann"}, {"email", "ann@example.com"}};
    *owners->itemDataArray()[1] = {{"name", "Bob"}, {"email", "bob@example.com"}};
    auto go = std::make_shared<QElement>();
    // The action is in capitals here and in small letters on the screen; both must submit.
    go->setObject(KLVJSSignupButton::initWithJson(button("go", "Send", "SUBMIT_ALL")));
    owners->handleButton(*go);
    ASSERT_TRUE(host.runUntil([] { return callsOf("getNextStep") == 1; }));
    // The request is counted before its answer has been handled. The transfer has to end while the
    // local web service still exists.
    host.runUntil([] { return platform::HttpsClient::transfersInFlight() == 0; });
    // Numbers start at 1, so the owner at index 0 answers as name#1. The pressed button belongs to
    // the whole form and gets no number.
    EXPECT_EQ(lastParamsOf("getNextStep")["signup_form"],
              json({{"name#1", "Ann"},
                    {"email#1", "ann@example.com"},
                    {"name#2", "Bob"},
                    {"email#2", "bob@example.com"},
                    {"buttons_pressed", {{"go", true}}}}));
}

TEST_F(OwnerDialogTest, FieldErrorsReachTheOwnerTheyName) {
    make(0, 3);
    owners->handleAddButtonShowElement(false);
    // The number after # counts from 1, so email#2 marks the owner at index 1. A ref marks nobody
    // when its number is past the two owners, missing, doubled, not a number or 0.
    const std::pair<const char*, std::vector<bool>> cases[] = {
        {"email#2", {false, true}},    {"email#3", {false, false}}, {"email", {false, false}},
        {"email#1#2", {false, false}}, {"email#x", {false, false}}, {"email#0", {false, false}},
    };
    for (const auto& [ref, marked] : cases) {
        SCOPED_TRACE(ref);
        for (size_t i = 0; i < 2; ++i) {
            // The cases share the same owners, so marks left by the previous ref are cleared
            // first.
            entry(i, "email")->setEnforceInvalidInput(false);
        }
        auto error = KLVJSSignupError::initWithJson({{"field_ref", ref}, {"message", "bad"}});
        stepController->displayValidationErrors({error});
        for (size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(entry(i, "email")->enforceInvalidInput(), marked[i]) << i;
        }
    }
}

} // namespace
} // namespace payment
