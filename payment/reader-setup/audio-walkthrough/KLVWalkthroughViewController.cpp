/*
 * Lays out and styles a two-row carousel: row 0 holds pictures, row 1 the matching texts, with a
 * title header above and buttons below. The constructor fixes the button and bottom sizes from the
 * screen's metrics, viewDidLoad() builds the title once the base has created its views, and the
 * carousel then asks for pages, insets and margins row by row. Row and column indexes are the only
 * link between those callbacks and the content. Colours come from the shared style table, each
 * with a fallback for a style that yields none.
 */
#include "payment/reader-setup/audio-walkthrough/KLVWalkthroughViewController.h"

#include "payment/NRVUIElements/KLVColorStyle.h"
#include "payment/NRVUIElements/KelvoFont.h"
#include "payment/NRVUIElements/NRVCarouselBottomView.h"
#include "payment/reader-pictures/KLVScreenClass.h"
#include "payment/reader-setup/audio-walkthrough/KLVAnimatedImageView.h"
#include "payment/reader-setup/audio-walkthrough/KLVCarouselItem.h"

namespace payment {

using platform::ui::Color;
using platform::ui::EdgeInsets;
using platform::ui::Rect;
using platform::ui::View;

namespace {

constexpr KLVColorStyle kLightGreyBackground = 2;
constexpr KLVColorStyle kDarkGreyText = 18;
constexpr double kButtonMargin = 5;
constexpr double kContainerTopMargin = 5;
// The 18-point title may shrink to 13.5 points (18 × 0.75) to fit its lines.
constexpr double kTitleMinimumScale = 0.75;
// The text row's pages are 320 points wide, the pictures 244, centred on wider screens.
constexpr double kTextPageWidth = 320;
constexpr double kPicturePageWidth = 244;
constexpr double kPictureSideInset = 12;
constexpr double kTextTopInset = 5;
constexpr EdgeInsets kTextLabelMargins{0, 10, 25, 10};

Color darkGrey() {
    return colorForStyle(kDarkGreyText).value_or(Color::black());
}

// The header keeps its label inset from its sides whatever width the carousel gives it.
class TitleHeader : public View {
public:
    TitleHeader(const Rect& frame, double inset) : View(frame), inset_(inset) {}

    // Frames are recomputed on each layout pass, so the label needs none when it is created. At
    // the initial width of 140 with an inset of 20 the label gets 100 points; a header narrower
    // than both insets, say 30 points, would give -10, which is clamped to 0. Each subview gets
    // this same frame, so a second one would lie on top of the label.
    void layoutSubviews() override {
        for (auto& label : subviews()) {
            Rect b = bounds();
            label->setFrame({inset_, 0, std::max(0.0, b.width() - 2 * inset_), b.height()});
        }
    }

private:
    double inset_;
};

} // namespace

// Container height less its top and bottom margins comes to 60 points on both sizes: 85 - 5 - 20
// on large screens and 70 - 5 - 5 on small ones. Change the height and the side margin together to
// keep that.
KLVWalkthroughViewController::KLVWalkthroughViewController() {
    const Metrics& m = metrics();
    setHeightForButtonContainer(m.buttonContainerHeight);
    setHeightForBottom(m.bottomHeight);
    setButtonMargin({kButtonMargin, kButtonMargin, kButtonMargin, kButtonMargin});
    setButtonContainerMargin(
        {kContainerTopMargin, m.containerSideMargin, m.containerSideMargin, m.containerSideMargin});
}

// Tests for the one small class, so any other screen class, including one added later, gets the
// large metrics.
bool KLVWalkthroughViewController::isLargeScreen() {
    return currentScreenClass() != KLVScreenClass::ShortPhone;
}

std::shared_ptr<KLVNavigationControllerWithDefaultRotation>
KLVWalkthroughViewController::navigationControllerWithWalkthrough(
    const std::shared_ptr<KLVWalkthroughViewController>& root) {
    // The bar is handed over as a factory, so the navigation controller makes its own instance of
    // the transparent bar.
    auto navigation = std::make_shared<KLVNavigationControllerWithDefaultRotation>(
        root, [] { return platform::ui::make<KLVWalkthroughViewControllerNavbar>(); });
    navigation->setModalPresentationStyle(platform::ui::ModalPresentationStyle::FormSheet);
    return navigation;
}

void KLVWalkthroughViewController::viewDidLoad() {
    // Must come first: the button container is dereferenced right after without a null check.
    NRVCarouselWithButtonsViewController::viewDidLoad();
    buttonContainerView()->setBackgroundColor(Color::clear());
    view().setBackgroundColor(colorForStyle(kLightGreyBackground).value_or(Color::white(0.97)));
    setupTitleLabel();
}

// The bar is see-through: what shows behind it is the navigation controller's own view.
void KLVWalkthroughViewController::viewWillAppear(bool animated) {
    NRVCarouselWithButtonsViewController::viewWillAppear(animated);
    // There is no navigation controller when the walkthrough is shown on its own. Copying the
    // colour on every appearance also picks up a background changed in the meantime.
    if (auto* navigation = navigationController()) {
        navigation->view().setBackgroundColor(view().backgroundColor());
    }
}

// Runs from viewDidLoad(), so titleLabel() is null before the view has loaded unless a label was
// set by hand. An override that builds another header should call setTitleLabel(), or the accessor
// will not return its label.
void KLVWalkthroughViewController::setupTitleLabel() {
    const Metrics& m = metrics();
    auto header =
        platform::ui::make<TitleHeader>(Rect{0, 0, kHeaderWidth, m.headerHeight}, m.titleInset);
    header->setBackgroundColor(Color::clear());
    auto label = platform::ui::make<platform::ui::Label>();
    label->setBackgroundColor(Color::clear());
    label->setTextColor(darkGrey());
    label->setFont(KelvoFont::kelvoBoldFontOfSize(kTitleFontSize));
    label->setTextAlignment(platform::ui::TextAlignment::Center);
    label->setNumberOfLines(m.titleLines);
    label->setAdjustsFontSizeToFitWidth(true);
    label->setMinimumScaleFactor(kTitleMinimumScale);
    header->addSubview(label);
    titleLabel_ = label;
    setHeaderView(header);
}

void KLVWalkthroughViewController::reloadViews() {
    // The row is looked up after the base has reloaded, so the clear background lands on the row
    // now in use; there may be none.
    NRVCarouselWithButtonsViewController::reloadViews();
    if (auto textRow = columnPagingScrollViewAtIndex(1)) {
        textRow->setBackgroundColor(Color::clear());
    }
}

View::Ptr KLVWalkthroughViewController::columnPagingView(NRVColumnPagingScrollView& view,
                                                         size_t column) {
    // Row 0 gets a picture page built here; other rows take the base's page and restyle it.
    if (indexForColumnPagingScrollView(view) == 0) {
        auto item = carouselItemAtIndex(column);
        auto imageView = platform::ui::make<KLVAnimatedImageView>();
        // A column without an item still gets a view, just an empty one.
        imageView->setImage(item ? item->image() : nullptr);
        imageView->setContentMode(platform::ui::ContentMode::ScaleAspectFit);
        // Only KLVCarouselItem carries animation frames; a plain carousel item, or none, fails the
        // cast and stays a still picture.
        if (auto animated = std::dynamic_pointer_cast<KLVCarouselItem>(item)) {
            imageView->setAnimationImages(animated->animationImages());
            // A duration of zero or less means none was given, and the view keeps its own default.
            if (animated->animationDuration() > 0) {
                imageView->setAnimationDuration(animated->animationDuration());
            }
        }
        return imageView;
    }
    auto page = NRVCarouselWithButtonsViewController::columnPagingView(view, column);
    // A page of another type is returned as the base made it, without the styling.
    if (auto text = std::dynamic_pointer_cast<NRVCarouselBottomView>(page)) {
        text->setBackgroundColor(Color::clear());
        text->setLabelAlignmentTop(true);
        text->setLabelMarginInsets(kTextLabelMargins);
        text->label()->setBackgroundColor(Color::clear());
        text->label()->setTextColor(darkGrey());
        text->label()->setFont(KelvoFont::kelvoBoldFontOfSize(kTextFontSize));
        text->topSeparator()->setHidden(true);
    }
    return page;
}

std::optional<EdgeInsets>
KLVWalkthroughViewController::mutlipleScrollViewControllerPageInsetsForRowAtIndex(
    NRVMultipleScrollViewController&, size_t row) {
    if (row == 0) {
        return EdgeInsets{0, kPictureSideInset, 0, kPictureSideInset};
    }
    // Centres the text by insets: a 375-point view gives (375 - 320) × 0.5 = 27.5 on each side,
    // and a 320-point one gives 0.
    double side = (view().bounds().width() - kTextPageWidth) * 0.5;
    return EdgeInsets{kTextTopInset, side, 0, side};
}

std::optional<double>
KLVWalkthroughViewController::mutlipleScrollViewControllerHorizontalMarginForRowAtIndex(
    NRVMultipleScrollViewController&, size_t row) {
    // Pictures are centred by a margin instead: 375 points give (375 - 244) × 0.5 = 65.5 a side,
    // and the 12-point insets leave 220 of the 244 for the picture. Text rows return 0 because
    // their insets already centre them; a margin as well would shift them twice.
    return row == 0 ? (view().bounds().width() - kPicturePageWidth) * 0.5 : 0.0;
}

} // namespace payment
