// Typing into a form and leaving its fields, through the window's real input path.
#include "payment/NRVUIElements/KLVColorStyle.h"
#include "payment/NRVUIElements/KelvoFont.h"
#include "payment/NRVUIElements/NRVButton.h"
#include "payment/forms/QAppearance.h"
#include "payment/forms/QDialogController.h"
#include "payment/forms/QEntryTableViewCell.h"
#include "payment/forms/QGroupedRadioElement.h"
#include "payment/forms/QPECButtonElement.h"
#include "platform/host/testing/KitWindow.h"
#include "platform/ui/ColorContrast.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/test/ReferenceImage.h"

#include <gtest/gtest.h>

namespace payment {
namespace {

namespace ui = platform::ui;
using platform::seconds;

// The dialog controller of a screen: counts the messages it is asked to show.
class CountingController : public QDialogController {
public:
    using QDialogController::QDialogController;
    // Stores the message instead of showing it, so a test can compare both the texts and how many
    // there were.
    void showErrorMessage(const std::string& message) override { messages.push_back(message); }
    std::vector<std::string> messages;
};

// The key also serves as the first constructor argument, and a `text` of nullopt starts the entry
// without a value. The action name must match the one registered in `show`, because `changed` is
// filled through that handler.
std::shared_ptr<QEntryElement> entry(const char* key, std::optional<std::string> text) {
    auto element = std::make_shared<QEntryElement>(std::string(key), std::move(text), std::nullopt);
    element->setKey(std::string(key));
    element->setControllerAction(std::string("entryElementDidChange:"));
    return element;
}

// Compares channel by channel with a tolerance of 0.01. One 8-bit step is 1/255, about 0.004, so a
// channel may be off by two steps (0.008) but not by three (0.012).
bool sameColor(const ui::Color& a, const ui::Color& b) {
    auto near = [](double x, double y) {
        return std::abs(x - y) < 0.01;
    };
    return near(a.r, b.r) && near(a.g, b.g) && near(a.b, b.b) && near(a.a, b.a);
}

// Puts a one-section form into a small window and records what its actions report. `show` has to
// run before `cellAt`, since `controller` is null until then.
class EntryCellWindowTest : public ::testing::Test {
protected:
    void show(std::vector<QElement::Ptr> elements) {
        auto root = std::make_shared<QRootElement>();
        root->setGrouped(true);
        auto section = std::make_shared<QSection>();
        for (auto& element : elements)
            section->addElement(element);
        root->addSection(section);
        controller = std::make_shared<CountingController>(root);
        // Runs when an entry reports its change. It notes the key, then clears the
        // enforced-invalid flag, so a value marked invalid from outside loses that mark once the
        // user has edited the field. The cast leaves elements of other types alone.
        controller->setAction("entryElementDidChange:", [this](QElement& element) {
            changed.push_back(element.key().value_or(""));
            if (auto* entry = dynamic_cast<QEntryElement*>(&element))
                entry->setEnforceInvalidInput(false);
        });
        controller->setAction("handleButton:", [this](QElement& element) {
            pressed.push_back(element.key().value_or(""));
        });
        // The actions are registered before the controller enters the window, so they are in place
        // for the first input. Settling afterwards gives the table time to build the cells that
        // the tests look up.
        kit.setRootViewController(controller);
        kit.settle();
    }
    // Looks in section 0 and dereferences the result, so the row must have a cell. The reference
    // cast throws std::bad_cast if the row is not an entry row. Look the cell up again after a
    // reload instead of keeping the old reference.
    QEntryTableViewCell& cellAt(long row) {
        auto* cell = controller->dialogTableView()->cellForRowAtIndexPath({0, row});
        return dynamic_cast<QEntryTableViewCell&>(*cell);
    }
    // The wobble is an animation stored on the field's layer under the key "transform". It counts
    // as running for as long as the layer still has it.
    bool wobbling(QEntryTableViewCell& cell) {
        return cell.textField().layer().animationForKey("transform") != nullptr;
    }
    // A pixel of the field's drawn text in the invalid red.
    bool drawsRed(QEntryTableViewCell& cell) {
        // Reads the rendered pixels rather than the colour property, so it tells what is really
        // drawn. A snapshot that cannot be decoded counts as not red.
        auto image = ui::Image::fromPNG(kit.snapshotPNG(cell.textField()));
        if (!image.ok())
            return false;
        // Anti-aliased text: ink close to (255, 68, 68).
        for (int y = 0; y < (*image)->pixelHeight(); ++y)
            for (int x = 0; x < (*image)->pixelWidth(); ++x) {
                auto c = (*image)->pixelAt(x, y);
                // Red must be above 240, green and blue between 51 and 89. The full ink (255, 68,
                // 68) passes, while an edge pixel half blended with white, about (255, 161, 161),
                // does not. One fully covered pixel is therefore enough, and black text fails on
                // red.
                if (c.r > 240 && c.g > 50 && c.g < 90 && c.b > 50 && c.b < 90)
                    return true;
            }
        return false;
    }

    // Declared first and so destroyed last, after the fixture has dropped its own reference to the
    // controller.
    platform::hosttest::KitWindow kit{{320, 480}};
    std::shared_ptr<CountingController> controller;
    // Keys of the entries whose change action ran, in order; a repeated run shows up as a repeated
    // key.
    std::vector<std::string> changed;
    // Keys of the buttons whose action ran, in order.
    std::vector<std::string> pressed;
};

TEST_F(EntryCellWindowTest, ARefusedKeystrokeChangesNothingAndWobbles) {
    auto digits = entry("pin", std::nullopt);
    // "12" matches this pattern and "12a" does not. The plus sign also rules out empty text, which
    // is what makes the deletion at the end of the test a special case.
    digits->setRegexStringDuringInput(std::string("^[0-9]+$"));
    show({digits});
    auto& cell = cellAt(0);
    ASSERT_TRUE(kit.click(cell.textField()));
    ASSERT_TRUE(kit.type("12"));
    // Waits for the text to arrive before the field is judged, so the wobble check below sees the
    // state after both digits.
    ASSERT_TRUE(kit.runUntil([&] { return cell.textField().text() == "12"; }));
    EXPECT_FALSE(wobbling(cell));

    ASSERT_TRUE(kit.type("a"));
    // The refused letter leaves the text as it was, so the wobble is the one visible sign that the
    // keystroke has been handled. Waiting for the text here would prove nothing.
    ASSERT_TRUE(kit.runUntil([&] { return wobbling(cell); }));
    EXPECT_EQ(cell.textField().text(), "12");
    // The element has the typed text while the field is still being edited, and the refused letter
    // did not reach it either.
    EXPECT_EQ(digits->textValue(), "12");
    // Together the two advances bracket the length of the wobble: it still runs after 0.25 s and
    // is gone after 0.55 s.
    kit.advance(seconds(0.25));
    EXPECT_TRUE(wobbling(cell));
    kit.advance(seconds(0.3));
    EXPECT_FALSE(wobbling(cell));

    // Deleting everything is allowed although the typing pattern needs a digit.
    ASSERT_TRUE(kit.key("BackSpace"));
    ASSERT_TRUE(kit.key("BackSpace"));
    ASSERT_TRUE(kit.runUntil([&] { return cell.textField().text().empty(); }));
    EXPECT_FALSE(wobbling(cell));
}

TEST_F(EntryCellWindowTest, LeavingFieldsJudgesThemOnce) {
    auto code = entry("code", std::nullopt);
    // Checked on leaving, not while typing, so "ab" can be entered although it has no digit.
    code->setRegexStringAfterInput(std::string("[0-9]"));
    code->setErrorMessage(std::string("One digit, please"));
    // No pattern and no text: this field is invalid merely because it is required and empty.
    auto required = entry("name", std::nullopt);
    required->setErrorMessage(std::string("Your name, please"));
    // Gives the test a third field to click into, so that the name field can be left.
    auto other = entry("other", std::nullopt);
    other->setIsOptional(true);
    show({code, required, other});
    auto& codeCell = cellAt(0);
    auto& nameCell = cellAt(1);

    ASSERT_TRUE(kit.click(codeCell.textField()));
    ASSERT_TRUE(kit.type("ab"));
    ASSERT_TRUE(kit.runUntil([&] { return codeCell.textField().text() == "ab"; }));
    // Text that breaks the pattern is not yet red while the field is being edited.
    EXPECT_FALSE(drawsRed(codeCell));
    ASSERT_TRUE(kit.click(nameCell.textField()));
    // The change action is the sign that the first field has been left. The checks below rely on
    // it having run.
    ASSERT_TRUE(kit.runUntil([&] { return changed.size() == 1; }));
    EXPECT_EQ(changed[0], "code");
    EXPECT_EQ(code->textValue(), "ab");
    EXPECT_TRUE(wobbling(codeCell));
    EXPECT_EQ(controller->messages, std::vector<std::string>{"One digit, please"});
    // The colour property and the drawn pixels are checked separately, since a field could hold
    // the right colour without having been redrawn.
    EXPECT_TRUE(sameColor(codeCell.textField().textColor(), invalidEntryTextColor()));
    EXPECT_TRUE(drawsRed(codeCell));

    // The empty required field wobbles on leaving but shows no message; shown again, it is in
    // the valid colour.
    ASSERT_TRUE(kit.click(cellAt(2).textField()));
    ASSERT_TRUE(kit.runUntil([&] { return changed.size() == 2; }));
    EXPECT_TRUE(wobbling(nameCell));
    EXPECT_EQ(controller->messages.size(), 1u);
    // Reloading shows the rows anew from their elements, hence the fresh `cellAt` lookups below in
    // place of `codeCell` and `nameCell`.
    controller->reloadData();
    kit.settle();
    EXPECT_TRUE(sameColor(cellAt(1).textField().textColor(),
                          QAppearance::defaultAppearance().entryTextColorEnabled));
    // "ab" is still red after the reload, although the change action cleared the enforced-invalid
    // flag when the field was left.
    EXPECT_TRUE(drawsRed(cellAt(0)));
}

TEST_F(EntryCellWindowTest, ACellShownWithAnInvalidValueIsRedAtOnce) {
    auto rejected = entry("iban", std::string("DE00 1234"));
    // No pattern is set on this entry, so the flag alone marks its value as invalid. No field is
    // edited in this test, so the handler that clears the flag does not run.
    rejected->setEnforceInvalidInput(true);
    auto fine = entry("city", std::string("Berlin"));
    show({rejected, fine});
    EXPECT_TRUE(drawsRed(cellAt(0)));
    EXPECT_FALSE(drawsRed(cellAt(1)));
    EXPECT_TRUE(platform::ui::test::matchesReference(
        kit.snapshotPNG(*controller->dialogTableView()),
        "payment/forms/tests/references/rejected-and-valid-rows.png"));
    // Showing an invalid value colours it and does nothing more: the message and the wobble are
    // reactions to the user's input.
    EXPECT_TRUE(controller->messages.empty());
    EXPECT_FALSE(wobbling(cellAt(0)));
}

TEST_F(EntryCellWindowTest, ButtonRowsFollowTheirLookAndActForTheElementShown) {
    // The first two members are set on the element; the other three are what its button must then
    // show.
    struct Look {
        bool primary;
        bool red;
        int style;
        ui::Color color;
        bool bold;
    };
    const ui::Color red = *colorForStyle(10);
    // `red` decides the colour and outranks `primary` for the style number: both red rows have
    // style 4. `primary` alone decides the weight, so those two rows share a style but differ in
    // font.
    const std::vector<Look> looks = {
        {false, false, 2, tintColor(), false},
        {true, false, 1, tintColor(), true},
        {false, true, 4, red, false},
        {true, true, 4, red, true},
    };
    std::vector<QElement::Ptr> rows;
    for (size_t i = 0; i < looks.size(); ++i) {
        auto button = std::make_shared<QPECButtonElement>("Button " + std::to_string(i));
        button->setKey("b" + std::to_string(i));
        button->setControllerAction(std::string("handleButton:"));
        button->setPrimary(looks[i].primary);
        button->setRed(looks[i].red);
        rows.push_back(button);
    }
    // Neither setter is called here, so this button keeps the default look, the same as that of
    // b0. Placed second, it is the row that moves to the top once b0 is hidden.
    auto plain = std::make_shared<QPECButtonElement>(std::string("Plain"));
    plain->setKey(std::string("b4"));
    plain->setControllerAction(std::string("handleButton:"));
    rows.insert(rows.begin() + 1, plain);
    show(rows);
    // `show` took its own copy of the vector, so the table keeps the order b0, b4, b1, b2, b3.
    // Here `rows` becomes b0, b1, b2, b3, b4, which lines index i up with `looks` and leaves the
    // plain button at index 4.
    rows.erase(rows.begin() + 1);
    rows.push_back(plain);
    for (size_t i = 0; i < looks.size(); ++i) {
        SCOPED_TRACE(i);
        auto element = std::static_pointer_cast<QPECButtonElement>(rows[i]);
        EXPECT_EQ(element->styleNumber(), looks[i].style);
        // The style number is part of the identifier, for example "QPECButtonElement2", so cells
        // are reused among rows of one style.
        EXPECT_EQ(element->reuseIdentifier(), "QPECButtonElement" + std::to_string(looks[i].style));
        auto cell = element->cell();
        ASSERT_TRUE(cell);
        // Null if the tagged view is absent or is not an NRVButton; the assertion below covers
        // both.
        auto* button = dynamic_cast<NRVButton*>(
            cell->contentView().viewWithTag(QPECButtonElement::kButtonTag));
        ASSERT_TRUE(button);
        EXPECT_TRUE(sameColor(button->titleColor(ui::ControlState::Normal), looks[i].color));
        // The pressed title must stay opaque and be darker than the normal one, so the feedback
        // does not come from fading.
        const auto pressedTitle = button->titleColor(ui::ControlState::Highlighted);
        EXPECT_DOUBLE_EQ(pressedTitle.a, 1);
        EXPECT_LT(ui::relativeLuminance(pressedTitle), ui::relativeLuminance(looks[i].color));
        // A disabled title keeps a quarter of its opacity.
        EXPECT_NEAR(button->titleColor(ui::ControlState::Disabled).a, 0.25, 1e-9);
        const auto font = looks[i].bold ? KelvoFont::kelvoButtonBoldFontOfSize(15)
                                        : KelvoFont::kelvoButtonFontOfSize(15);
        EXPECT_EQ(button->titleLabelFont().weight(), font.weight());
        EXPECT_EQ(button->titleLabelFont().size(), 15);
    }

    auto first = std::static_pointer_cast<QPECButtonElement>(rows[0]);
    auto* firstButton = first->cell()->contentView().viewWithTag(QPECButtonElement::kButtonTag);
    ASSERT_TRUE(kit.click(*firstButton));
    ASSERT_TRUE(kit.runUntil([&] { return pressed.size() == 1; }));
    EXPECT_EQ(pressed[0], "b0");

    // Disabling the element must reach the cell already on screen, without a reload.
    first->setEnabled(false);
    EXPECT_FALSE(first->cell()->isUserInteractionEnabled());
    // The result of the click is ignored on purpose; what counts is that no second press has been
    // recorded once the window settles.
    kit.click(*firstButton);
    kit.settle();
    EXPECT_EQ(pressed.size(), 1u);

    // Hide the first row: the second row of the same look moves up into a reused cell and its
    // button acts for it, at its new index path.
    first->setHidden(true);
    controller->reloadData();
    kit.settle();
    auto moved = std::static_pointer_cast<QPECButtonElement>(rows[4]);
    ASSERT_TRUE(moved->cell());
    // Hidden elements take up no row, so b4 is now at row 0.
    ASSERT_EQ(controller->dialogTableView()->indexPathForCell(*moved->cell())->row, 0);
    ASSERT_TRUE(
        kit.click(*moved->cell()->contentView().viewWithTag(QPECButtonElement::kButtonTag)));
    ASSERT_TRUE(kit.runUntil([&] { return pressed.size() == 2; }));
    // A reused cell still tied to its former element would not report b4.
    EXPECT_EQ(pressed[1], "b4");
}

TEST_F(EntryCellWindowTest, TheKeyboardBarMovesBetweenEntriesAndCloses) {
    // With just two entries, the first has nothing before it and the second nothing after it, so
    // both ends of the bar's range are covered.
    show({entry("first", std::nullopt), entry("second", std::nullopt)});
    ASSERT_TRUE(kit.click(cellAt(0).textField()));
    ASSERT_TRUE(kit.runUntil([&] { return cellAt(0).textField().isEditing(); }));
    // Fetched once editing has begun. The same bar then serves both fields, so the pointer is kept
    // for the rest of the test.
    auto* bar = controller->keyboardBar();
    ASSERT_TRUE(bar);
    EXPECT_FALSE(bar->previousButton().isEnabled());
    EXPECT_TRUE(bar->nextButton().isEnabled());

    ASSERT_TRUE(kit.click(bar->nextButton()));
    ASSERT_TRUE(kit.runUntil([&] { return cellAt(1).textField().isEditing(); }));
    EXPECT_TRUE(bar->previousButton().isEnabled());
    EXPECT_FALSE(bar->nextButton().isEnabled());
    // Exactly one entry: the second field has not been left yet.
    EXPECT_EQ(changed, std::vector<std::string>{"first"}); // leaving the first ran its action

    ASSERT_TRUE(kit.click(bar->previousButton()));
    ASSERT_TRUE(kit.runUntil([&] { return cellAt(0).textField().isEditing(); }));

    ASSERT_TRUE(kit.click(bar->doneButton()));
    ASSERT_TRUE(kit.runUntil([&] { return !cellAt(0).textField().isEditing(); }));
    // Closing takes the bar out of the view tree, but the object is still there to be asked.
    EXPECT_EQ(bar->superview(), nullptr);
}

TEST_F(EntryCellWindowTest, PickingAChoiceFromItsListWritesTheItemsRef) {
    // Each item pairs a ref with its text. The second argument gives one header per group: none
    // for the first, "Companies" for the second.
    auto kind = std::make_shared<QGroupedRadioElement>(
        QGroupedRadioElement::Groups{{{"sole", "Sole trader"}}, {{"gmbh", "GmbH"}}},
        std::vector<std::optional<std::string>>{std::nullopt, std::string("Companies")},
        std::nullopt, std::string("Legal form"));
    kind->setKey(std::string("legal_form"));
    auto root = std::make_shared<QRootElement>();
    auto section = std::make_shared<QSection>();
    section->addElement(kind);
    root->addSection(section);
    controller = std::make_shared<CountingController>(root);
    // `show` is not used here because the list of choices is pushed, which needs a navigation
    // controller around the form.
    auto navigation = std::make_shared<ui::NavigationController>(controller);
    kit.setRootViewController(navigation);
    kit.settle();

    auto* row = controller->dialogTableView()->cellForRowAtIndexPath({0, 0});
    ASSERT_TRUE(row);
    ASSERT_TRUE(kit.click(*row));
    // Lets the push finish before the stack is examined and the new screen is clicked.
    kit.advance(seconds(1));
    ASSERT_EQ(navigation->viewControllers().size(), 2u);
    auto choices = std::dynamic_pointer_cast<QDialogController>(navigation->viewControllers()[1]);
    ASSERT_TRUE(choices);
    // Groups become sections, so {1, 0} is the first item of the second group.
    auto* gmbh = choices->dialogTableView()->cellForRowAtIndexPath({1, 0});
    ASSERT_TRUE(gmbh);
    EXPECT_EQ(choices->dialogTableView()->headerLabelForSection(1)->text(), "Companies");
    ASSERT_TRUE(kit.click(*gmbh));
    kit.advance(seconds(1));
    // The choice itself returns to the form; no back button is pressed.
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    EXPECT_EQ(
        controller->dialogTableView()->cellForRowAtIndexPath({0, 0})->detailTextLabel()->text(),
        "GmbH");

    Json values = Json::object();
    root->fetchValueIntoObject(values);
    // The row shows the text "GmbH" while the form's value is the ref "gmbh". Comparing the whole
    // object also proves that nothing else was written.
    EXPECT_EQ(values, (Json{{"legal_form", "gmbh"}}));
}

} // namespace
} // namespace payment
