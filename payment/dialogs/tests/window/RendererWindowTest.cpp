// The screen renderer in a real window: sections shown by what is typed, the prominent button
// following validity, and the progress bar fading in on the test clock.
#include "payment/dialogs/KLVDialogController.h"
#include "payment/dialogs/tests/SignupHarness.h"
#include "payment/forms/QEntryTableViewCell.h"
#include "payment/screens/KLVAutocenteringProgressView.h"
#include "platform/host/testing/KitWindow.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/test/ReferenceImage.h"
#include "platform/ui/test/TestFonts.h"

#include <gtest/gtest.h>

namespace payment {
namespace {

namespace ui = platform::ui;
using nlohmann::json;
using namespace payment::test;

// Presents one form described in JSON on a phone-sized window and checks what becomes of it on
// screen. toggledScreen supplies the form, SetUp presents it, and enter() types an answer and ends
// the editing, after which companyShown() and doneEnabled() read the result. Rows are found by key
// among the visible sections, so a hidden field simply isn't found. The answers in the first test
// build on one another within a single screen, while the second test watches only the title view
// as the clock is moved.
const json kRequired = {{"optional", 0}, {"regex", ".+"}};

// The company section depends on business_type being "ltd", and its one field must match ".+", so
// showing the section empty makes the form invalid. The type and note fields are always on view.
json toggledScreen() {
    return {
        {"type", "generic_table"},
        {"ref", "business"},
        {"title", "Your business"},
        {"subtitle", "Tell us who you are"},
        {"progress", 40},
        {"sections",
         json::array({{{"ref", "kind"},
                       {"fields", json::array({textField("business_type", "Type"),
                                               textField("note", "Note")})}},
                      {{"ref", "company"},
                       {"toggle_conditions",
                        json::array({{{"field_ref", "business_type"}, {"values", {"ltd"}}}})},
                       {"fields", json::array({{{"ref", "company_name"},
                                                {"type", "text"},
                                                {"title", "Company"},
                                                {"validation", kRequired}}})}}})},
        {"buttons",
         json::array(
             {{{"ref", "done"}, {"name", "Done"}, {"action", "submit_all"}, {"prominent", 1}}})}};
}

class RendererWindowTest : public ::testing::Test {
protected:
    // The snapshot is compared with a stored image, which can match only if text is drawn in the
    // same fonts on each run.
    static void SetUpTestSuite() { ui::test::pinTestFonts(); }

    void SetUp() override {
        kit.setRootViewController(presenter);
        kit.settle();
        nav = presentFlow(presenter, stepFrom(step("s-1", json::array({toggledScreen()}))),
                          {webService.get(), nullptr});
        kit.settle();
        screen = std::dynamic_pointer_cast<KLVDialogController>(nav->topViewController());
        ASSERT_NE(screen, nullptr);
    }

    // Index paths count only visible sections and rows, so the search does too: with the company
    // section shown, company_name is section 1, row 0. Returns null for a hidden or unknown key.
    ui::TextField* fieldOf(const std::string& key) {
        auto sections = screen->root()->visibleSections();
        for (size_t s = 0; s < sections.size(); ++s) {
            auto elements = sections[s]->visibleElements();
            for (size_t r = 0; r < elements.size(); ++r) {
                if (elements[r]->key() == key) {
                    auto* cell = dynamic_cast<QEntryTableViewCell*>(
                        screen->dialogTableView()->cellForRowAtIndexPath(
                            {static_cast<long>(s), static_cast<long>(r)}));
                    // The cast yields null when the table has no cell there or the cell isn't an
                    // entry cell.
                    return cell ? &cell->textField() : nullptr;
                }
            }
        }
        return nullptr;
    }
    // Types into the field, then ends its editing by tapping the note field.
    void enter(const std::string& key, const std::string& text) {
        auto* field = fieldOf(key);
        ASSERT_NE(field, nullptr) << key;
        ASSERT_TRUE(kit.click(*field));
        // Clears the earlier answer; otherwise typing "sole" after "ltd" would add to the old
        // text.
        field->setText("");
        ASSERT_TRUE(kit.type(text));
        // The note row belongs to the section without conditions, so it is there to be tapped
        // whichever type was entered.
        ASSERT_TRUE(kit.click(*fieldOf("note")));
        kit.settle();
    }
    bool companyShown() { return fieldOf("company_name") != nullptr; }
    bool doneEnabled() {
        auto item = screen->navigationItem().rightBarButtonItem();
        // A missing bar button counts as not enabled.
        return item && item->isEnabled();
    }

    platform::hosttest::KitWindow kit{{320, 568}};
    std::shared_ptr<ui::ViewController> presenter = std::make_shared<ui::ViewController>();
    std::unique_ptr<NRVCashierWebService> webService = signupWebService();
    std::shared_ptr<KLVDialogNavigationController> nav;
    std::shared_ptr<KLVDialogController> screen;
};

TEST_F(RendererWindowTest, TypedAnswersShowSectionsAndTheProminentButtonFollowsValidity) {
    EXPECT_FALSE(companyShown());
    EXPECT_TRUE(doneEnabled()) << "a hidden section's fields are optional";
    // State carries over from step to step. "ltd" shows the company section with its required name
    // empty, so Done goes off; "Acme" turns it on. "sole" hides the section and Done stays on. The
    // second "ltd" leaves Done on at once, because the name typed earlier was kept while hidden.
    const struct {
        const char* key;
        const char* text;
        bool shown;
        bool enabled;
    } steps[] = {
        {"business_type", "ltd", true, false},
        {"company_name", "Acme", true, true},
        {"business_type", "sole", false, true},
        {"business_type", "ltd", true, true},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(std::string(s.key) + "=" + s.text);
        enter(s.key, s.text);
        EXPECT_EQ(companyShown(), s.shown);
        EXPECT_EQ(doneEnabled(), s.enabled);
    }
}

TEST_F(RendererWindowTest, TheProgressBarFadesInOnceTheScreenIsOnView) {
    auto titleView = screen->navigationItem().titleView();
    ASSERT_NE(titleView, nullptr);
    auto container = std::dynamic_pointer_cast<KLVAutocenteringProgressView>(titleView);
    ASSERT_NE(container, nullptr);
    auto bar = std::dynamic_pointer_cast<ui::ProgressView>(container->progressView());
    ASSERT_NE(bar, nullptr);
    // The screen's progress of 40 is a percentage, while the bar runs from 0 to 1.
    EXPECT_DOUBLE_EQ(bar->progress(), 0.4);
    // SetUp settles the window but doesn't advance the clock, so the fade is still at its start.
    EXPECT_LT(titleView->presentationAlpha(), 0.05);
    kit.advance(std::chrono::milliseconds(125));
    // The wide band around one half checks that the fade is under way without fixing its curve.
    EXPECT_GT(titleView->presentationAlpha(), 0.2);
    EXPECT_LT(titleView->presentationAlpha(), 0.8);
    kit.advance(std::chrono::milliseconds(200));
    // 325 ms have passed in total, and the fade must be complete.
    EXPECT_DOUBLE_EQ(titleView->presentationAlpha(), 1.0);
    kit.settle();
    // Taken only after the fade, since a half-transparent bar would not match the reference.
    EXPECT_TRUE(ui::test::matchesReference(kit.snapshotPNG(nav->view()),
                                           "payment/dialogs/tests/references/business_screen.png"));
}

} // namespace
} // namespace payment
