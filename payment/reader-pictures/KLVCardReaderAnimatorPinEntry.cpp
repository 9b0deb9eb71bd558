/*
 * Plays a fixed series of five key presses, with stars filling a row above the keypad.
 * startPinEntry sets off two things side by side: the press chain, where each press starts the
 * next when its light has dimmed, and a 2.7 s main-queue timer that clears the stars and calls
 * nextAnimation. The two share no signal, so their times have to agree. The looping and the stop
 * check hang on the timer, not on the last press.
 */
#include "payment/reader-pictures/KLVCardReaderAnimatorPinEntry.h"

#include "platform/dispatch/MainQueue.h"

namespace payment {

using platform::ui::Point;

namespace {

constexpr double starX[4] = {0.38, 0.46, 0.54, 0.62};

// Column and row count from 0 at the top left key; star is an index into stars_ and must stay
// below 4.
struct Press {
    int column;
    int row;
    size_t star;
};

// The fifth press lights the fourth star again, which is already shown.
constexpr Press presses[5] = {{0, 0, 0}, {2, 0, 1}, {1, 1, 2}, {1, 3, 3}, {3, 2, 3}};

// Gives a key's centre as fractions of the animator view. Column 1, row 3 gives x 0.305 + 0.128 =
// 0.433 and y 0.635 + 0.228 = 0.863.
Point keyCentre(int column, int row) {
    return {0.305 + 0.128 * column, 0.635 + 0.076 * row};
}

} // namespace

platform::ui::Image::Ptr KLVCardReaderAnimatorPinEntry::starImage() {
    return picture("payment-kelvoair-pin_entry_star");
}

platform::ui::Image::Ptr KLVCardReaderAnimatorPinEntry::highlightImage() {
    return picture("payment-kelvoair-pin_entry_led");
}

void KLVCardReaderAnimatorPinEntry::updateImageViews() {
    auto star = starImage();
    for (auto& s : stars_) {
        fit(*s, star);
    }
    fit(*highlight_, highlightImage());
}

void KLVCardReaderAnimatorPinEntry::setupViews() {
    for (auto& s : stars_) {
        s = newImageView();
    }
    highlight_ = newImageView();
    updateImageViews();
    for (size_t i = 0; i < stars_.size(); ++i) {
        animatorView()->addSubview(stars_[i]);
        place(*stars_[i], {starX[i], 0.5});
        stars_[i]->setAlpha(0);
    }
    animatorView()->addSubview(highlight_);
    highlight_->setAlpha(0);
}

void KLVCardReaderAnimatorPinEntry::showAllStars() {
    for (auto& s : stars_) {
        s->setAlpha(1);
    }
}

void KLVCardReaderAnimatorPinEntry::hideAllStars() {
    for (auto& s : stars_) {
        s->setAlpha(0);
    }
}

void KLVCardReaderAnimatorPinEntry::start() {
    KLVCardReaderAnimator::start();
    startPinEntry();
}

void KLVCardReaderAnimatorPinEntry::nextAnimation() {
    if (shouldStopAnimation()) {
        auto light = highlight_;
        phase(0.2, 0, 0, [this, light] {
            hideAllStars();
            light->setAlpha(0);
        });
        return;
    }
    startPinEntry();
}

void KLVCardReaderAnimatorPinEntry::startPinEntry() {
    hideAllStars();
    press(0);
    std::weak_ptr<KLVCardReaderAnimator> weak = shared_from_this();
    // A press takes 0.3 s to light and 0.3 s to dim, so the fifth begins at 4 * 0.6 = 2.4 s and is
    // fully lit at 2.7 s. The stars then fade while its light dims, and both end at 3.0 s, when
    // the next pass may begin. Changing the number of presses or their times means changing this
    // delay too.
    platform::mainQueue().after(platform::ui::durationOfSeconds(2.7), [weak] {
        auto driver = std::static_pointer_cast<KLVCardReaderAnimatorPinEntry>(weak.lock());
        if (!driver) {
            return;
        }
        phase(
            0.3, 0, 0, [&driver] { driver->hideAllStars(); },
            driver->weakly(driver.get(),
                           [](KLVCardReaderAnimatorPinEntry& self) { self.nextAnimation(); }));
    });
}

void KLVCardReaderAnimatorPinEntry::press(size_t index) {
    const auto& p = presses[index];
    auto light = highlight_;
    auto star = stars_[p.star];
    // The light has dimmed by the time the next press begins, so it jumps to the new key unseen.
    place(*light, keyCentre(p.column, p.row));
    bool last = index + 1 == std::size(presses);
    phase(
        0.3, 0, platform::ui::AnimationOption::beginFromCurrentState,
        [light, star] {
            star->setAlpha(1);
            light->setAlpha(1);
        },
        weakly(this, [index, last](KLVCardReaderAnimatorPinEntry& self) {
            auto dimming = self.highlight_;
            std::function<void(bool)> next;
            // The last press leaves next empty, which ends the chain and keeps the index inside
            // presses.
            if (!last) {
                next = self.weakly(
                    &self, [index](KLVCardReaderAnimatorPinEntry& s) { s.press(index + 1); });
            }
            phase(
                0.3, 0, 0, [dimming] { dimming->setAlpha(0); }, std::move(next));
        }));
}

} // namespace payment
