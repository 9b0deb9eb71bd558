/*
 * Drives a row of four light pictures in one of two modes, chosen in start by whether an animation
 * was given. Processing shows the lights, sends a pulse along them through pulseAll and settle,
 * and comes back through queueNextAnimation to nextAnimation, which repeats the pass or fades the
 * lights out. The other mode, startNFCInsertion, plays once per start and has no loop. In both
 * modes the lights run in parallel with staggered delays, and just the last one carries the step
 * that follows.
 */
#include "payment/reader-pictures/KLVCardReaderAnimatorLEDs.h"

#include "platform/dispatch/MainQueue.h"

#include <algorithm>

namespace payment {

namespace opt = platform::ui::AnimationOption;
using platform::ui::AffineTransform;

namespace {

// Horizontal places as fractions of the host view, about 0.133 apart and centred on 0.5; the array
// must have as many entries as leds_.
constexpr double ledX[4] = {0.3, 0.433, 0.566, 0.7};

} // namespace

double KLVCardReaderAnimatorLEDs::restScale() {
    return isAir() ? 0.5 : 1.0;
}

// Kept above restScale for both reader kinds (0.6 over 0.5, 1.3 over 1.0), so a pulse is a growth
// in either case.
double KLVCardReaderAnimatorLEDs::pulseScale() {
    return isAir() ? 0.6 : 1.3;
}

platform::ui::Image::Ptr KLVCardReaderAnimatorLEDs::ledImage() const {
    // Without an animation the tap picture is used. With one, its options must contain "tap"; a
    // missing list counts as empty and gives the other picture.
    bool tap = true;
    if (animation()) {
        auto options = animation()->optionsArray().value_or(std::vector<std::string>{});
        tap = std::find(options.begin(), options.end(), "tap") != options.end();
    }
    return picture(tap ? "payment-kelvoair-led" : "payment-kelvoair-led-nonnfc");
}

void KLVCardReaderAnimatorLEDs::updateImageViews() {
    auto image = ledImage();
    for (auto& led : leds_) {
        fit(*led, image);
    }
}

void KLVCardReaderAnimatorLEDs::setupViews() {
    for (auto& led : leds_) {
        led = newImageView();
    }
    updateImageViews();
    double row = isAir() ? 0.92 : 0.86;
    for (size_t i = 0; i < leds_.size(); ++i) {
        animatorView()->addSubview(leds_[i]);
        place(*leds_[i], {ledX[i], row});
        // The lights start hidden, and each mode fades them in itself.
        leds_[i]->setAlpha(0);
    }
}

void KLVCardReaderAnimatorLEDs::showAllLeds() {
    for (auto& led : leds_) {
        led->setAlpha(1);
    }
}

void KLVCardReaderAnimatorLEDs::hideAllLeds() {
    for (auto& led : leds_) {
        led->setAlpha(0);
    }
}

void KLVCardReaderAnimatorLEDs::setScale(double scale) {
    for (auto& led : leds_) {
        led->setTransform(AffineTransform::scale(scale, scale));
    }
}

void KLVCardReaderAnimatorLEDs::start() {
    KLVCardReaderAnimator::start();
    if (animation()) {
        startProcessing();
    } else {
        startNFCInsertion();
    }
}

void KLVCardReaderAnimatorLEDs::nextAnimation() {
    if (shouldStopAnimation()) {
        phase(0.2, 0, 0, [this] { hideAllLeds(); });
        return;
    }
    startProcessing();
}

void KLVCardReaderAnimatorLEDs::startProcessing() {
    double rest = restScale();
    double pulse = pulseScale();
    phase(
        0.2, 0, 0, [this] { showAllLeds(); },
        weakly(this,
               [rest, pulse](KLVCardReaderAnimatorLEDs& self) { self.pulseAll(rest, pulse); }));
}

// Started together, each light 0.2 s after the one before, so the pulse runs left to right.
void KLVCardReaderAnimatorLEDs::pulseAll(double rest, double pulse) {
    for (size_t i = 0; i < leds_.size(); ++i) {
        auto led = leds_[i];
        bool last = i + 1 == leds_.size();
        // The delays are 0, 0.2, 0.4 and 0.6 s, so the last light peaks at 0.9 s and has settled
        // at 1.2 s. With the 0.2 s fade-in before it, a pass takes 1.4 s.
        phase(
            0.3, 0.2 * static_cast<double>(i), opt::beginFromCurrentState,
            [led, pulse] { led->setTransform(AffineTransform::scale(pulse, pulse)); },
            weakly(this, [i, rest, last](KLVCardReaderAnimatorLEDs& self) {
                self.settle(i, rest, last);
            }));
    }
}

void KLVCardReaderAnimatorLEDs::settle(size_t index, double rest, bool last) {
    auto led = leds_[index];
    std::function<void(bool)> done;
    // The other three lights pass an empty function, otherwise each of them would start a pass of
    // its own.
    if (last) {
        done = weakly(this, [](KLVCardReaderAnimatorLEDs& self) { self.queueNextAnimation(); });
    }
    phase(
        0.3, 0, 0, [led, rest] { led->setTransform(AffineTransform::scale(rest, rest)); },
        std::move(done));
}

// The next pass begins from the main queue, not from inside the finished phase.
void KLVCardReaderAnimatorLEDs::queueNextAnimation() {
    // shared_from_this needs the driver to be owned by a shared_ptr. The queued block holds it
    // weakly, so a driver released in the meantime isn't kept alive and the block does nothing.
    std::weak_ptr<KLVCardReaderAnimator> weak = shared_from_this();
    platform::mainQueue().async([weak] {
        if (auto driver = weak.lock()) {
            static_cast<KLVCardReaderAnimatorLEDs&>(*driver).nextAnimation();
        }
    });
}

void KLVCardReaderAnimatorLEDs::startNFCInsertion() {
    setScale(restScale());
    for (size_t i = 0; i < leds_.size(); ++i) {
        auto led = leds_[i];
        bool last = i + 1 == leds_.size();
        // The lights come on at 0, 0.15, 0.3 and 0.45 s, each within 0.2 s, so the row is full at
        // 0.65 s. The last light's completion then puts all four out after a further 0.45 s.
        phase(
            0.2, 0.15 * static_cast<double>(i), opt::beginFromCurrentState,
            [led] { led->setAlpha(1); },
            last ? weakly(this,
                          [](KLVCardReaderAnimatorLEDs& self) {
                              phase(0.2, 0.45, opt::beginFromCurrentState,
                                    [&self] { self.hideAllLeds(); });
                          })
                 : std::function<void(bool)>{});
    }
}

} // namespace payment
