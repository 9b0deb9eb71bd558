// The loading status row from its interface file, its two styles, and the label that wraps at
// its own width.
#include "payment/NRVUIElements/KLVColorStyle.h"
#include "payment/NRVUIElements/KLVLoadingStatusView.h"
#include "payment/NRVUIElements/KLVMultilineLabel.h"
#include "payment/NRVUIElements/KelvoFont.h"
#include "platform/ui/test/TestFonts.h"

#include <gtest/gtest.h>

namespace payment {
namespace {

using namespace platform;

struct LoadingStatus : ::testing::Test {
    // The fonts are pinned before the first view is built, because the fitting test depends on
    // measured text widths.
    static void SetUpTestSuite() { ui::test::pinTestFonts(); }
};

TEST_F(LoadingStatus, ComesFromItsFileWithOutletsAndAnEmptyBoldText) {
    auto view = KLVLoadingStatusView::viewFromDefaultXIB();
    ASSERT_TRUE(view);
    ASSERT_TRUE(view->labelText());
    ASSERT_TRUE(view->activityIndicator());
    EXPECT_EQ(view->labelText()->text(), "");
    EXPECT_EQ(view->labelText()->font(), KelvoFont::kelvoBoldFontOfSize(14));
    EXPECT_NE(KLVLoadingStatusView::viewFromDefaultXIB(), view) << "a new view each time";
}

TEST_F(LoadingStatus, StylesColourTextAndSpinner) {
    auto view = KLVLoadingStatusView::viewFromDefaultXIB();
    // Style 0 is the dark grey one; 1 and 7 both give white. The final return to 0 shows that a
    // style can be undone on the same view.
    struct Case {
        unsigned style;
        ui::Color colour;
    } cases[] = {{0, ui::Color::rgb(71 / 255.0, 73 / 255.0, 77 / 255.0)},
                 {1, ui::Color::whiteColor()},
                 {7, ui::Color::whiteColor()},
                 {0, ui::Color::rgb(71 / 255.0, 73 / 255.0, 77 / 255.0)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        view->updateStyle(c.style);
        // The number is kept as given: 7 looks like 1 but still reads back as 7.
        EXPECT_EQ(view->style(), c.style);
        for (const ui::Color& seen :
             {view->labelText()->textColor(), view->activityIndicator()->color()}) {
            // One step of an 8-bit channel is 1/255, about 0.0039. A tolerance of 0.002 accepts a
            // colour rounded to 8 bits but not its neighbour.
            EXPECT_NEAR(seen.r, c.colour.r, 0.002);
            EXPECT_NEAR(seen.g, c.colour.g, 0.002);
            EXPECT_NEAR(seen.b, c.colour.b, 0.002);
        }
    }
}

TEST_F(LoadingStatus, FitsItsTextWhateverSizeIsOffered) {
    auto view = KLVLoadingStatusView::viewFromDefaultXIB();
    ui::Size empty = view->sizeThatFits({500, 500});
    view->updateText("Connecting to the reader");
    // The offered size is smaller than the text on purpose: the row reports the size it needs and
    // neither shrinks to 10 points nor grows to 1000.
    ui::Size withText = view->sizeThatFits({10, 10});
    EXPECT_EQ(withText, view->sizeThatFits({1000, 1000}));
    EXPECT_GT(withText.width, empty.width + 100);
    // The row gets exactly the size it asked for, which must leave room for the spinner first and
    // the whole label after it, without overlap.
    view->setFrame({{0, 0}, withText});
    view->layoutIfNeeded();
    EXPECT_GE(view->labelText()->frame().minX(), view->activityIndicator()->frame().maxX());
    EXPECT_LE(view->labelText()->frame().maxX(), withText.width);
}

TEST(MultilineLabel, WrapsAtTheWidthItHasNow) {
    ui::test::pinTestFonts();
    auto label = ui::make<KLVMultilineLabel>();
    // Zero lifts the limit on lines; with a limit of one line the label could not grow in height.
    label->setNumberOfLines(0);
    label->setText("A text long enough to need several lines at two hundred points");
    label->setFrame({0, 0, 200, 20});
    // The offer is 1000 points wide, yet the label must measure at the 200 points of its current
    // frame.
    ui::Size narrow = label->sizeThatFits({1000, 1000});
    EXPECT_LE(narrow.width, 200);
    // More than one and a half line heights proves at least two lines without tying the test to an
    // exact number of breaks.
    EXPECT_GT(narrow.height, label->font().lineHeight() * 1.5);
    label->setFrame({0, 0, 1000, 20});
    EXPECT_LT(label->sizeThatFits({2000, 2000}).height, narrow.height) << "wider, fewer lines";
}

} // namespace
} // namespace payment
