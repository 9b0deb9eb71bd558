// How a form opens what hangs off its rows, through the window's real input: a list of choices
// in a popover at its row on a tablet (closed by a choice or by a click outside), pushed on a
// phone; the inline date row's day picker turned by clicks, drags and the wheel.
#include "payment/forms/QDateTimeInlineCell.h"
#include "payment/forms/QDateTimeInlineElement.h"
#include "payment/forms/QDialogController.h"
#include "payment/forms/QGroupedRadioElement.h"
#include "platform/host/testing/KitWindow.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/test/ReferenceImage.h"

#include <gtest/gtest.h>

namespace payment {
namespace {

namespace ui = platform::ui;
using platform::seconds;
using namespace std::chrono;

// One group headed "Europe". The tests pick by position: row 1 is "fr" and row 2 is "it".
std::shared_ptr<QGroupedRadioElement> countryElement() {
    auto element = std::make_shared<QGroupedRadioElement>(
        QGroupedRadioElement::Groups{{{"de", "Germany"}, {"fr", "France"}, {"it", "Italy"}}},
        std::vector<std::optional<std::string>>{std::string("Europe")}, std::nullopt,
        std::string("Country"));
    element->setKey(std::string("country"));
    element->setGrouped(true);
    return element;
}

// A form of one section inside a navigation controller, in a window of `size`.
class FormPresentationWindow : public ::testing::Test {
protected:
    // The window is created here and not as a plain member because its size differs between tests,
    // and the size decides whether choices open in a popover or are pushed. Call this before the
    // other helpers, which use `form`.
    void show(ui::Size size, std::vector<QElement::Ptr> elements) {
        kit = std::make_unique<platform::hosttest::KitWindow>(size);
        auto root = std::make_shared<QRootElement>();
        root->setGrouped(true);
        root->setTitle(std::string("Details"));
        auto section = std::make_shared<QSection>();
        for (auto& element : elements)
            section->addElement(element);
        root->addSection(section);
        form = std::make_shared<QDialogController>(root);
        navigation = std::make_shared<ui::NavigationController>(form);
        kit->setRootViewController(navigation);
        kit->settle();
    }
    // Dereferences the lookup directly, so the row must have a cell.
    ui::TableViewCell& row(long index) {
        return *form->dialogTableView()->cellForRowAtIndexPath({0, index});
    }
    // Collects the form's values as its caller would and picks one. A missing key and a value that
    // is not a string both give "", so an empty result does not tell them apart.
    std::string fetched(const char* key) {
        Json values = Json::object();
        form->root()->fetchValueIntoObject(values);
        auto found = values.find(key);
        return found != values.end() && found->is_string() ? found->get<std::string>() : "";
    }

    std::unique_ptr<platform::hosttest::KitWindow> kit;
    std::shared_ptr<QDialogController> form;
    std::shared_ptr<ui::NavigationController> navigation;
};

TEST_F(FormPresentationWindow, OnATabletChoicesOpenInAPopoverAtTheirRow) {
    auto country = countryElement();
    show({1024, 768}, {country});
    ASSERT_TRUE(kit->click(row(0)));
    ASSERT_TRUE(kit->runUntil([&] { return form->popover() != nullptr; }));
    // Lets the opening finish, so that the frame and the snapshot below are those of the popover
    // at rest.
    kit->advance(seconds(0.3));
    auto popover = form->popover();
    ASSERT_TRUE(popover->isPopoverVisible());
    // The form is still alone on the stack: the list was not pushed as well.
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    // Below the row, its arrow pointing up at the row's middle.
    ui::Rect rowFrame = row(0).convert(row(0).bounds(), nullptr);
    // The row's bounds were converted to window coordinates so that they can be compared with this
    // frame.
    ui::Rect shown = popover->popoverView().frame();
    EXPECT_EQ(popover->popoverArrowDirection(), ui::PopoverArrowUp);
    EXPECT_EQ(shown.y(), rowFrame.maxY());
    // The arrow position counts from the popover's left edge, so adding the frame's x gives the
    // arrow's place in the window.
    EXPECT_EQ(shown.x() + popover->popoverView().arrowPosition(), rowFrame.midX());
    EXPECT_TRUE(ui::test::matchesReference(kit->snapshotPNG(),
                                           "payment/forms/tests/references/choice-popover.png"));

    // A choice closes the popover and the row shows it.
    auto list =
        std::dynamic_pointer_cast<ui::NavigationController>(popover->contentViewController());
    // The popover holds a navigation controller of its own, with the list of choices on top.
    ASSERT_TRUE(list);
    auto choices = std::dynamic_pointer_cast<QDialogController>(list->topViewController());
    ASSERT_TRUE(choices);
    // Row 1 is France, with the ref "fr".
    ASSERT_TRUE(kit->click(*choices->dialogTableView()->cellForRowAtIndexPath({0, 1})));
    ASSERT_TRUE(kit->runUntil([&] { return form->popover() == nullptr; }));
    kit->advance(seconds(0.3));
    // The form has already let go of the popover; the local variable is used to see that its view
    // has left the window too.
    EXPECT_FALSE(popover->popoverView().window());
    EXPECT_EQ(fetched("country"), "fr");
    EXPECT_EQ(row(0).detailTextLabel()->text(), "France");

    // A click outside closes it without choosing, and the click goes no further.
    ASSERT_TRUE(kit->click(row(0)));
    ASSERT_TRUE(kit->runUntil([&] { return form->popover() != nullptr; }));
    kit->advance(seconds(0.3));
    // Near the lower left corner of the 1024 by 768 window, away from both the popover and the row
    // it belongs to.
    ASSERT_TRUE(kit->clickAt({60, 700}));
    ASSERT_TRUE(kit->runUntil([&] { return form->popover() == nullptr; }));
    kit->advance(seconds(0.3));
    EXPECT_EQ(fetched("country"), "fr");
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

TEST_F(FormPresentationWindow, OnAPhoneChoicesArePushed) {
    auto country = countryElement();
    show({320, 568}, {country});
    ASSERT_TRUE(kit->click(row(0)));
    ASSERT_TRUE(kit->runUntil([&] { return navigation->viewControllers().size() == 2; }));
    // The stack already counts two controllers when the push starts; the wait lets the list come
    // to rest before it is clicked.
    kit->advance(seconds(0.5));
    EXPECT_FALSE(form->popover());
    auto choices = std::dynamic_pointer_cast<QDialogController>(navigation->topViewController());
    ASSERT_TRUE(choices);
    // Row 2 is Italy. Picking it also pops the list, which the next wait relies on.
    ASSERT_TRUE(kit->click(*choices->dialogTableView()->cellForRowAtIndexPath({0, 2})));
    ASSERT_TRUE(kit->runUntil([&] { return navigation->viewControllers().size() == 1; }));
    EXPECT_EQ(fetched("country"), "it");
}

TEST_F(FormPresentationWindow, TheInlineDateRowOpensADayPickerThatWritesTheGmtDay) {
    // The 31st is chosen because February lacks it, so the first turn of the month has to adjust
    // the day.
    auto noon = sys_days{2024y / January / 31} + hours(12);
    auto birthday = std::make_shared<QDateTimeInlineElement>(std::string("Birthday"), noon);
    birthday->setKey(std::string("birthday"));
    birthday->setMode(QDatePickerMode::Date);
    // Exclusive: the first of March itself is not allowed.
    birthday->setMaximumDate(Date{sys_days{2024y / March / 1}});
    show({400, 600}, {birthday});
    ASSERT_TRUE(kit->click(row(0)));
    // Null if the row has another kind of cell. The pointer is used until the end of the test,
    // through opening, turning and closing.
    auto* cell = dynamic_cast<QDateTimeInlineCell*>(&row(0));
    ASSERT_TRUE(cell);
    ASSERT_TRUE(kit->runUntil([&] { return cell->isPickerShown(); }));
    kit->advance(seconds(0.5));
    EXPECT_EQ(cell->frame().height(), QDateTimeInlineCell::openHeight);
    EXPECT_TRUE(ui::test::matchesReference(
        kit->snapshotPNG(), "payment/forms/tests/references/inline-date-picker.png"));

    auto& picker = cell->picker();
    // Moving a column by one row height changes its value by one, so the clicks and drags below
    // are measured in this unit.
    const double step = ui::PickerColumn::rowHeight;
    auto middleOf = [&](ui::PickerColumn& column) {
        return kit->centreOf(column);
    };
    // `day` is the date expected after `act`. The steps build on one another, so their order
    // matters, and `what` names the failing one.
    struct Step {
        const char* what;
        std::function<bool()> act;
        const char* day;
    };
    // From 31 January 2024 the wheel leads to February, whose last day in that leap year is the
    // 29th. One more turn would give 29 March, past the exclusive maximum of 1 March, so the date
    // stays at 29 February.
    const Step steps[] = {
        {"the wheel turns February in: 31 becomes its last day",
         [&] { return kit->wheel(middleOf(picker.monthColumn()), 1); }, "2024-02-29"},
        {"March lies past the maximum",
         [&] { return kit->wheel(middleOf(picker.monthColumn()), 1); }, "2024-02-29"},
        {"a click on the row above the middle",
         [&] {
             // y grows downwards, so subtracting a row height hits the day before: 29 becomes 28.
             // That day also exists in February 2023, so the year step that follows needs no
             // adjustment.
             ui::Point p = middleOf(picker.dayColumn());
             return kit->clickAt({p.x, p.y - step});
         },
         "2024-02-28"},
        {"a drag down by a row brings the year before",
         [&] {
             // Dragging down pulls the row above into the middle, which turns 2024 into 2023.
             ui::Point p = middleOf(picker.yearColumn());
             return kit->drag(p, {p.x, p.y + step});
         },
         "2023-02-28"},
        {"a click below the middle moves the month on",
         [&] {
             // Two rows below the middle is two months on, from February to April. In 2023 that is
             // well before the maximum, so it is accepted.
             ui::Point p = middleOf(picker.monthColumn());
             return kit->clickAt({p.x, p.y + 2 * step});
         },
         "2023-04-28"},
    };
    for (const Step& s : steps) {
        ASSERT_TRUE(s.act()) << s.what;
        // A column may still be moving after the input, so the value is read once the window has
        // settled.
        kit->settle();
        EXPECT_EQ(fetched("birthday"), s.day) << s.what;
        EXPECT_EQ(cell->detailTextLabel()->text(), s.day) << s.what;
    }

    // The row itself closes the picker again.
    ui::Point title = kit->centreOf(*cell->textLabel());
    // Aims at the title label, so the click lands on the row itself and not on a column of the
    // open picker.
    ASSERT_TRUE(kit->clickAt(title));
    ASSERT_TRUE(kit->runUntil([&] { return !birthday->isPickerShown(); }));
    kit->advance(seconds(0.5));
    EXPECT_EQ(row(0).frame().height(), 44);
    // Closing the picker keeps the last date chosen.
    EXPECT_EQ(fetched("birthday"), "2023-04-28");
}

} // namespace
} // namespace payment
