/*
 * Builds, places, shows and hides the summary strip and the notification flap below the navigation
 * bar. Both are made lazily by their accessors, and the flap needs the strip, so making the flap
 * first makes the strip. Visibility is kept as alpha alone: the two setters write it, and for the
 * strip the height query and layoutSubviews() read it back. The strip sits in a clipping view
 * below the bar's own bounds, while the flap is a direct subview of the bar, placed from the
 * strip's frame.
 */
#include "payment/screens/KLVPaymentNavigationBar.h"

#include "payment/NRVUIElements/KLVColorStyle.h"
#include "payment/NRVUIElements/KelvoFont.h"
#include "platform/ui/MainScreen.h"

#include <cmath>

namespace payment {

using platform::ui::Color;
using platform::ui::Label;
using platform::ui::make;
using platform::ui::Rect;
using platform::ui::View;

namespace {

const platform::Duration summaryAnimation = std::chrono::milliseconds(300);
const double flapDepth = 22;
const double sideInset = 20;
const double labelInset = 15;

std::shared_ptr<Label> summaryLabel(platform::ui::TextAlignment alignment,
                                    const platform::ui::Font& font) {
    auto label = make<Label>();
    label->setTextAlignment(alignment);
    label->setBackgroundColor(Color::clear());
    label->setFont(font);
    return label;
}

// Runs the alpha change and the optional extra step in one block, so that a layout done in `more`
// moves together with the fade.
void animateAlpha(View& view, double alpha, bool animated, const std::function<void()>& more) {
    auto changes = [&] {
        view.setAlpha(alpha);
        if (more) {
            more();
        }
    };
    if (animated) {
        View::animate(summaryAnimation, changes);
    } else {
        View::performWithoutAnimation(changes);
    }
}

} // namespace

void KLVPaymentNavigationBar::makeSummary() {
    clippingView_ = make<View>();
    clippingView_->setBackgroundColor(Color::clear());
    clippingView_->setClipsToBounds(true);
    summary_ = make<View>();
    summary_->setBackgroundColor(Color::white(1, 0.9));
    left_ = summaryLabel(platform::ui::TextAlignment::Left, KelvoFont::kelvoFontOfSize(18));
    right_ = summaryLabel(platform::ui::TextAlignment::Right, KelvoFont::kelvoBoldFontOfSize(18));
    summary_->addSubview(left_);
    summary_->addSubview(right_);
    summary_->layer().setCornerRadius(4);
    summary_->layer().setBorderColor(colorForStyle(5).value_or(Color::lightGray()));
    // One physical pixel: at a screen scale of 2 the border is 0.5 points wide.
    summary_->layer().setBorderWidth(1.0 / platform::ui::mainScreen().scale);
    clippingView_->addSubview(summary_);
    insertSubview(clippingView_, 0);
}

View& KLVPaymentNavigationBar::transactionSummaryView() {
    if (!summary_) {
        makeSummary();
    }
    return *summary_;
}

Label& KLVPaymentNavigationBar::transactionSummaryLabelLeft() {
    transactionSummaryView();
    return *left_;
}

Label& KLVPaymentNavigationBar::transactionSummaryLabelRight() {
    transactionSummaryView();
    return *right_;
}

View& KLVPaymentNavigationBar::clippingView() {
    transactionSummaryView();
    return *clippingView_;
}

KLVNotificationFlapView& KLVPaymentNavigationBar::notificationFlapView() {
    if (!flap_) {
        // The strip has to exist first, because the flap takes its view and corner radius. Alpha 0
        // keeps the new flap unseen until setNotificationFlapHidden() shows it.
        View& strip = transactionSummaryView();
        flap_ = std::make_shared<KLVNotificationFlapView>();
        flap_->setRoundedView(summary_);
        flap_->setCornerRadius(strip.layer().cornerRadius());
        flap_->setAlpha(0);
        addSubview(flap_);
    }
    return *flap_;
}

void KLVPaymentNavigationBar::setTransactionSummaryHidden(bool hidden, bool animated) {
    // layoutSubviews() picks the strip's offset from its alpha, so it runs after the alpha is set
    // and inside the same block; that is what makes the strip slide as well as fade.
    animateAlpha(transactionSummaryView(), hidden ? 0 : 1, animated, [this] { layoutSubviews(); });
}

void KLVPaymentNavigationBar::setNotificationFlapHidden(bool hidden, bool animated) {
    animateAlpha(notificationFlapView(), hidden ? 0 : 1, animated, {});
}

double KLVPaymentNavigationBar::currentVisibleHeightIncludingFlapView(bool includingFlap) {
    // An exact comparison works here because setTransactionSummaryHidden() writes exactly 0 or 1.
    if (transactionSummaryView().alpha() == 0) {
        return 0;
    }
    return includingFlap ? heightIncludingFlap : heightWithoutFlap;
}

// The strip sits under the bar's 44 points (the status bar above belongs to the bar's frame
// here); it starts a corner radius above its clipping area so only its bottom corners show,
// and while hidden it slides up out of that area.
void KLVPaymentNavigationBar::layoutSubviews() {
    NavigationBar::layoutSubviews();
    View& strip = transactionSummaryView();
    sendSubviewToBack(clippingView_.get());
    Rect b = bounds();
    // A bar without a size gives nothing to place against, so the earlier frames stay.
    if (b.width() <= 0 || b.height() <= 0) {
        return;
    }
    clippingView_->setFrame({b.origin.x + sideInset, b.origin.y + b.height(),
                             std::max(0.0, b.width() - 2 * sideInset), barHeight});
    double r = strip.layer().cornerRadius();
    // With r = 4 and a height of 44, a visible strip spans -4 to 40 in the clipping view, which
    // cuts off its upper corners. Hidden, it moves up by its own height to -48 to -4, wholly
    // outside.
    double dy = strip.alpha() == 0 ? -strip.frame().height() : 0;
    Rect clip = clippingView_->bounds();
    strip.setFrame({clip.origin.x, clip.origin.y + dy - r, clip.width(), clip.height()});
    // In the strip's own coordinates. With r = 4 and a height of 44 the labels run from 6 to 42,
    // centred on the middle of the part that shows, 4 to 44.
    Rect area{labelInset, r + 2, std::max(0.0, strip.bounds().width() - 2 * labelInset),
              std::max(0.0, strip.bounds().height() - 2 * r)};
    // Rounded down to whole points: an area 305 wide gives two labels of 152 and leaves one point
    // free at the right.
    double half = std::floor(static_cast<float>(area.width() / 2));
    left_->setFrame({area.origin.x, area.origin.y, half, area.height()});
    right_->setFrame({area.origin.x + half, area.origin.y, half, area.height()});
    // The strip's frame is in the clipping view's coordinates and the flap belongs to the bar,
    // hence the conversion. The flap starts r above the strip's lower edge: with that edge at 104
    // and r = 4 it runs from 100 to 126.
    Rect inBar = clippingView_->convert(strip.frame(), this);
    notificationFlapView().setFrame(
        {inBar.origin.x, inBar.origin.y + inBar.height() - r, inBar.width(), r + flapDepth});
}

} // namespace payment
