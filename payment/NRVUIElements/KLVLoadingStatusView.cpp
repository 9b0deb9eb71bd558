/*
 * Builds a row of spinner and status text in code and hands it out through the nib registry, as if
 * it came from an interface file. The builder adds the subviews, sets the outlets and calls
 * awakeFromNib(), which applies font, style and an empty text. Measuring and layout share the same
 * margins, so a view at its fitting size has room for its whole text.
 */
#include "payment/NRVUIElements/KLVLoadingStatusView.h"

#include "payment/NRVUIElements/KLVColorStyle.h"
#include "payment/NRVUIElements/KLVSharedResources.h"
#include "payment/NRVUIElements/KelvoFont.h"
#include "payment/NRVUIElements/NRVNibRegistry.h"

#include <algorithm>
#include <mutex>

namespace payment {

using namespace platform::ui;

namespace {

constexpr double kMargin = 8;
constexpr double kSpacing = 8;
constexpr KLVColorStyle kDarkStyleColor = 18;

} // namespace

// The interface file's layout: the spinner on the left, the text after it, both centred
// vertically, a margin all round.
struct LoadingStatusNib {
    static NRVNibRegistry::TopLevelObjects build() {
        auto view = make<KLVLoadingStatusView>();
        auto label = make<Label>();
        auto spinner = make<ActivityIndicator>(ActivityIndicatorStyle::White);
        spinner->setHidesWhenStopped(false);
        spinner->startAnimating();
        view->addSubview(spinner);
        view->addSubview(label);
        // The outlets are weak: the label and the spinner live on through their place among the
        // subviews.
        view->labelText_ = label;
        view->activityIndicator_ = spinner;
        // Has to follow the outlets, since it skips a label or spinner it cannot reach; the frame
        // comes after it because the font decides the size.
        view->awakeFromNib();
        view->setFrame({{0, 0}, view->sizeThatFits({0, 0})});
        return {view};
    }
};

std::shared_ptr<KLVLoadingStatusView> KLVLoadingStatusView::viewFromDefaultXIB() {
    static std::once_flag registered;
    // The builder must be registered before the lookup below; call_once does this a single time,
    // even when several threads make the first call.
    std::call_once(registered, [] {
        NRVNibRegistry::shared().registerNib(kNibName, &LoadingStatusNib::build);
    });
    return viewFromNibNamed<KLVLoadingStatusView>(kNibName, KLVSharedResourcesBundle());
}

void KLVLoadingStatusView::awakeFromNib() {
    if (auto label = labelText()) {
        label->setFont(KelvoFont::kelvoBoldFontOfSize(14));
    }
    updateStyle(style_);
    updateText("");
}

void KLVLoadingStatusView::updateText(const std::string& text) {
    if (auto label = labelText()) {
        label->setText(text);
        // Only the inside is laid out again; the view's own frame stays, so a caller that wants
        // room for a longer text must resize it.
        setNeedsLayout();
    }
}

void KLVLoadingStatusView::updateStyle(unsigned style) {
    style_ = style;
    Color color =
        style == 0 ? colorForStyle(kDarkStyleColor).value_or(Color::black()) : Color::whiteColor();
    if (auto label = labelText()) {
        label->setTextColor(color);
    }
    if (auto spinner = activityIndicator()) {
        spinner->setColor(color);
    }
}

Size KLVLoadingStatusView::sizeThatFits(Size) const {
    Size spinner = activityIndicator() ? activityIndicator()->sizeThatFits({0, 0}) : Size{0, 0};
    Size text = labelText() ? labelText()->sizeThatFits({0, 0}) : Size{0, 0};
    // A 20 by 20 spinner and a 60 by 17 text give 8 + 20 + 8 + 60 + 8 = 104 wide and 8 + 20 + 8 =
    // 36 high.
    return {kMargin + spinner.width + kSpacing + text.width + kMargin,
            kMargin + std::max(spinner.height, text.height) + kMargin};
}

void KLVLoadingStatusView::layoutSubviews() {
    double middle = bounds().height() / 2;
    double x = kMargin;
    if (auto spinner = activityIndicator()) {
        Size s = spinner->sizeThatFits({0, 0});
        spinner->setFrame({x, middle - s.height / 2, s.width, s.height});
        x += s.width + kSpacing;
    }
    if (auto label = labelText()) {
        Size s = label->sizeThatFits({0, 0});
        // The text gets what is left of the width: 100 wide with a 20 wide spinner leaves 100 - 36
        // - 8 = 56. The lower bound of 0 keeps a very narrow view from giving a negative width.
        label->setFrame(
            {x, middle - s.height / 2, std::max(0.0, bounds().width() - x - kMargin), s.height});
    }
}

} // namespace payment
