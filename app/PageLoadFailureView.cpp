/*
 * Shows a title, a reason, a countdown and a Retry button, stacked in the middle of the view. The
 * setters change the texts and ask for a new layout, because a changed text can need a different
 * height. The layout measures all four parts before placing them, since the top of the column
 * depends on their total height.
 */
#include "app/PageLoadFailureView.h"

#include <algorithm>

using namespace platform::ui;

namespace {

constexpr double kMargin = 24;
constexpr double kMaxTextWidth = 560;
constexpr double kGap = 12;

std::shared_ptr<Label> centredLabel(const Font& font, const Color& color) {
    auto label = make<Label>();
    label->setFont(font);
    label->setTextColor(color);
    label->setTextAlignment(TextAlignment::Center);
    label->setNumberOfLines(0);
    return label;
}

} // namespace

PageLoadFailureView::PageLoadFailureView()
    : title_(centredLabel(Font::bold(22), Color::black())),
      reason_(centredLabel(Font::system(17), Color::darkGray())),
      countdown_(centredLabel(Font::system(15), Color::white(0.4))),
      retry_(Button::withType(ButtonType::System)) {
    setBackgroundColor(Color::whiteColor());
    retry_->setTitle("Retry");
    retry_->titleLabel().setFont(Font::system(20));
    // The view owns the button, so the handler holds a plain pointer; a shared one would keep the
    // view alive through its own button. The action is looked up at the tap, so it may be set or
    // replaced later, and a tap without one does nothing.
    retry_->addAction(ControlEvent::TouchUpInside, [this](Control&) {
        if (action_) {
            action_();
        }
    });
    for (const View::Ptr& view :
         {View::Ptr(title_), View::Ptr(reason_), View::Ptr(countdown_), View::Ptr(retry_)}) {
        addSubview(view);
    }
}

void PageLoadFailureView::setReason(Failure failure, const std::string& reason,
                                    const std::string& address) {
    title_->setText(failure == Failure::stopped ? "The till page stopped."
                                                : "The till page could not be loaded.");
    reason_->setText(reason + "\n" + address);
    setNeedsLayout();
}

void PageLoadFailureView::setSecondsUntilRetry(int seconds) {
    if (seconds <= 0) {
        countdown_->setText("Trying again now.");
    } else {
        countdown_->setText("Trying again in " + std::to_string(seconds) +
                            (seconds == 1 ? " second." : " seconds."));
    }
    setNeedsLayout();
}

void PageLoadFailureView::setRetryAction(std::function<void()> action) {
    action_ = std::move(action);
}

// The message stands in a column in the middle, as wide as the view allows.
void PageLoadFailureView::layoutSubviews() {
    // A view 768 wide gives the 560 limit; one 320 wide gives 272, a margin of 24 on each side.
    double width = std::min(bounds().size.width - 2 * kMargin, kMaxTextWidth);
    Size available{width, bounds().size.height};
    Size titleSize = title_->sizeThatFits(available);
    Size reasonSize = reason_->sizeThatFits(available);
    Size countdownSize = countdown_->sizeThatFits(available);
    Size retrySize = retry_->sizeThatFits(available);
    // The button is widened by a margin on each side of its title and is at least 120 by 44,
    // however short the title.
    retrySize.width = std::max(retrySize.width + 2 * kMargin, 120.0);
    retrySize.height = std::max(retrySize.height, 44.0);
    // Four parts have three gaps between them.
    double total =
        titleSize.height + reasonSize.height + countdownSize.height + retrySize.height + 3 * kGap;
    double x = (bounds().size.width - width) / 2;
    // With height 1000 and a total of 300 the column starts at 350. When the parts are taller than
    // the view, it starts at the margin, so the title stays visible and the overflow goes off the
    // bottom.
    double y = std::max(kMargin, (bounds().size.height - total) / 2);
    title_->setFrame(Rect{{x, y}, {width, titleSize.height}});
    y += titleSize.height + kGap;
    reason_->setFrame(Rect{{x, y}, {width, reasonSize.height}});
    y += reasonSize.height + kGap;
    countdown_->setFrame(Rect{{x, y}, {width, countdownSize.height}});
    y += countdownSize.height + kGap;
    // Centred by its own width, as it is usually narrower than the text column.
    retry_->setFrame(Rect{{(bounds().size.width - retrySize.width) / 2, y}, retrySize});
}
