// The picker in a real window: a click moves the check mark; corner and gradient views drawn.
#include "payment/NRVUIElements/NRVPickerTableViewController.h"
#include "payment/NRVUIElements/NRVRoundedGradientView.h"
#include "platform/host/testing/KitWindow.h"
#include "platform/ui/test/ReferenceImage.h"

#include <gtest/gtest.h>

namespace payment {
namespace {

using namespace platform;
using namespace platform::ui;

// The delegate hands out the same section and row objects on every call. The test compares rows by
// pointer, so building new ones per call would break it.
class Choices : public NRVSectionedTableViewControllerDelegate {
public:
    std::vector<std::shared_ptr<NRVTableViewSection>> sections;
    std::vector<std::shared_ptr<NRVTableViewSection>>
    sectionsForTableViewController(NRVSectionedTableViewController&) override {
        return sections;
    }
};

TEST(PickerWindow, AClickMovesTheCheckMark) {
    hosttest::KitWindow kit({320, 400});
    auto choices = std::make_shared<Choices>();
    auto section = std::make_shared<NRVTableViewSection>();
    section->title = "Receipt";
    section->footerText = "The receipt is printed or sent as the customer chooses.";
    section->footerFont = Font::system(13);
    section->footerTextColor = Color::darkGray();
    for (const char* title : {"Print", "E-mail", "None"}) {
        auto row = std::make_shared<NRVTableViewRow>();
        row->title = title;
        section->rows.push_back(row);
    }
    // The sections are filled in before the picker gets its delegate, so its first query already
    // finds all three rows.
    choices->sections = {section};
    auto picker = make<NRVPickerTableViewController>();
    picker->setDelegate(choices);
    kit.setRootViewController(picker);
    kit.settle();
    TableView& table = picker->tableView();

    // The cell is dereferenced at once, so it must exist by now; the settle above gives the table
    // time to create it. The path is section, then row.
    ASSERT_TRUE(kit.click(*table.cellForRowAtIndexPath({0, 0})));
    // The click is handled as an event, so the test waits until the picker holds this very row
    // object before clicking the next.
    ASSERT_TRUE(kit.runUntil([&] { return picker->selectedRow() == section->rows[0]; }));
    ASSERT_TRUE(kit.click(*table.cellForRowAtIndexPath({0, 2})));
    ASSERT_TRUE(kit.runUntil([&] { return picker->selectedRow() == section->rows[2]; }));
    // Pending layout is done first, so the cells looked up below reflect the new selection.
    table.layoutIfNeeded();
    EXPECT_EQ(table.cellForRowAtIndexPath({0, 0})->accessoryType(),
              TableViewCellAccessoryType::None);
    EXPECT_EQ(table.cellForRowAtIndexPath({0, 2})->accessoryType(),
              TableViewCellAccessoryType::Checkmark);
    // Half a second lets running animations end, so the picture is repeatable.
    kit.advance(seconds(0.5));
    EXPECT_TRUE(test::matchesReference(kit.snapshotPNG(),
                                       "payment/NRVUIElements/tests/references/picker.png"));
}

TEST(GradientWindow, RoundedCornersOverAGradient) {
    hosttest::KitWindow kit({200, 120});
    auto view = make<NRVRoundedGradientView>(Rect{20, 20, 160, 80});
    view->setGradientColors({Color::rgb(0.1, 0.5, 0.9), Color::rgb(0.05, 0.2, 0.5)});
    view->setCornerPositionsMask(NRVCornerPositionTopLeft | NRVCornerPositionBottomRight);
    view->setRoundedCornerRadius(16);
    // White corners stand out from the gradient, whose red is at most 0.1 * 255, about 26. A
    // channel at 255 therefore means corner and a red below 100 means gradient.
    for (auto& corner : view->cornerViews()) {
        corner->setCornerColor(Color::whiteColor());
    }
    kit.showView(view);
    kit.advance(seconds(0.1));
    auto picture = Image::fromPNG(kit.snapshotPNG(*view));
    ASSERT_TRUE(picture);
    double scale = (*picture)->scale();
    // Takes points within the view and multiplies by the picture's scale: at scale 2, (158, 2)
    // reads pixel (316, 4).
    auto px = [&](double x, double y) {
        return (*picture)->pixelAt(static_cast<int>(x * scale), static_cast<int>(y * scale));
    };
    // The arc's centre is at (16, 16), so (1, 1) is about 21 points away, beyond the radius of 16,
    // and belongs to the painted corner.
    EXPECT_EQ(px(1, 1).r, 255);
    EXPECT_LT(px(158, 2).r, 100) << "the top right corner stays square";
    EXPECT_EQ(px(159, 79).g, 255);
    EXPECT_LT(px(17, 17).r, 100) << "the cut-out shows the gradient";
    EXPECT_LT(px(20, 2).r, 100) << "nothing is painted beyond the corner square";
    EXPECT_TRUE(test::matchesReference(kit.snapshotPNG(),
                                       "payment/NRVUIElements/tests/references/gradient.png"));
}

} // namespace
} // namespace payment
