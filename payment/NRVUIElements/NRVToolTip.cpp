/*
 * Shows one small notice at a time over a host view and removes it after a delay or a tap. The
 * static calls work on one shared state holding the durations, the latest tip and the keys shown
 * in this run. Showing a tip passes the key and visibility checks, builds and attaches the view,
 * starts the fade-in, schedules the hide and only then counts the key. Hiding fades the tip out
 * and detaches it when the animation completes. None of the shared state is locked, so calls must
 * stay on one thread.
 */
#include "payment/NRVUIElements/NRVToolTip.h"

#include "platform/dispatch/MainQueue.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <set>

namespace payment {

using namespace platform::ui;

namespace {

constexpr double kDefaultWidth = 250;
constexpr double kDefaultHeight = 150;
constexpr double kImagePadding = 10;
constexpr double kMinimumFontSize = 10;
constexpr double kTextFontSize = 18;

// Class-level state: main thread only.
struct ToolTipState {
    double displayDuration = 8.0;
    double fadeInDuration = 0.5;
    double fadeOutDuration = 0.5;
    // Owns the latest tip until it is hidden or another takes its place.
    std::shared_ptr<NRVToolTip> current;
    // Weak, so this record never keeps a removed tip alive; isShowingToolTip also checks that the
    // tip is still attached.
    std::weak_ptr<NRVToolTip> showing;
    // Lives in memory only; the counts that outlast a run are in the defaults store.
    std::set<std::string> keysShownThisRun;
    std::shared_ptr<platform::UserDefaults> defaults;
};

ToolTipState& state() {
    static ToolTipState s;
    return s;
}

platform::UserDefaults& counters() {
    auto& s = state();
    return s.defaults ? *s.defaults : platform::UserDefaults::standardUserDefaults();
}

// A negative duration counts as zero, so -1 means at once.
platform::Duration secondsOf(double s) {
    return platform::seconds(std::max(0.0, s));
}

double heightOf(const Image::Ptr& image) {
    return image ? image->size().height : 0;
}

// Compares before clearing, because an older tip's delayed hide can run when a newer tip is
// already current; the newer one must stay recorded.
void forgetCurrent(const NRVToolTip* tip) {
    if (state().current.get() == tip) {
        state().current.reset();
    }
}

} // namespace

NRVToolTip::NRVToolTip(const Rect& frame) : View(frame) {
    setBackgroundColor(Color::clear());
    setClipsToBounds(true);
    layer().setCornerRadius(8.0);
    // Starts hidden so that the fade-in in showInView has a change to animate.
    setHidden(true);
    setUserInteractionEnabled(true);

    // The frosted panel: a light backdrop reaching past the rounded edges.
    auto backdrop = make<View>(Rect{-10, -10, frame.width() + 20, frame.height() + 20});
    backdrop->setBackgroundColor(Color::white(0.97, 0.92));
    // Added before the label and images, so it lies behind them. It is larger than the tip, 270 by
    // 170 for a 250 by 150 frame, and clipping cuts it to the rounded corners.
    addSubview(backdrop);

    label_ = make<Label>();
    label_->setFont(Font::system(kTextFontSize));
    label_->setNumberOfLines(0);
    label_->setAdjustsFontSizeToFitWidth(true);
    // The scale is a fraction of the full font size: 10 / 18, about 0.56.
    label_->setMinimumScaleFactor(kMinimumFontSize / kTextFontSize);
    label_->setTextAlignment(TextAlignment::Center);
    label_->setTextColor(Color::black());
    addSubview(label_);

    for (auto* imageView : {&topImageView_, &bottomImageView_}) {
        *imageView = make<ImageView>();
        (*imageView)->setContentMode(ContentMode::Center);
        (*imageView)->setTintColor(Color::black());
        addSubview(*imageView);
    }
}

NRVToolTip::~NRVToolTip() = default;

void NRVToolTip::setDisplayDuration(double seconds) {
    state().displayDuration = seconds;
}

void NRVToolTip::setFadeInDuration(double seconds) {
    state().fadeInDuration = seconds;
}

void NRVToolTip::setFadeOutDuration(double seconds) {
    state().fadeOutDuration = seconds;
}

double NRVToolTip::displayDuration() {
    return state().displayDuration;
}

void NRVToolTip::setUserDefaults(std::shared_ptr<platform::UserDefaults> defaults) {
    state().defaults = std::move(defaults);
}

std::shared_ptr<NRVToolTip> NRVToolTip::currentToolTip() {
    return state().current;
}

// A tip that has begun to fade out no longer counts, so a new one may appear while the old one is
// still on its way out.
bool NRVToolTip::isShowingToolTip() {
    auto tip = state().showing.lock();
    return tip && !tip->hiding_ && tip->superview();
}

void NRVToolTip::displayDefaultToolTipWithIconImage(Image::Ptr image) {
    setDisplayDuration(1.0);
    setFadeInDuration(0.05);
    setFadeOutDuration(1.0);
    // Must come before showInView, which refuses while a tip is up. Hiding marks the old tip at
    // once, so its fade-out does not block the new one.
    hideCurrentToolTip();
    showInView(nullptr, std::move(image));
}

bool NRVToolTip::showInView(const View::Ptr& view, Image::Ptr image) {
    // Read before the image is moved into the call below. A 60 by 40 image gives a 70 by 50 tip,
    // and a null image a 10 by 10 one, so the default size never applies here.
    Size size = image ? image->size() : Size{0, 0};
    size.width += kImagePadding;
    size.height += kImagePadding;
    return showInView(view, std::nullopt, std::move(image), nullptr, std::nullopt, 0, false, size);
}

// Only reads the records; countShowing changes them once a tip is really up. Without
// onlyOncePerAppStart, a key already shown in this run is judged by its stored count alone.
bool NRVToolTip::mayShowKey(const std::string& key, int maxShows, bool onlyOncePerAppStart) {
    if (onlyOncePerAppStart && state().keysShownThisRun.count(key)) {
        return false;
    }
    return counters().integerForKey(key) <= maxShows;
}

// The stored counter counts runs: a key shown again in the same run does not count again.
void NRVToolTip::countShowing(const std::string& key) {
    // The insert both tests and records the key, so the stored count rises by one at most until
    // resetRuntimeCounter empties the set.
    if (!state().keysShownThisRun.insert(key).second) {
        return;
    }
    auto& defaults = counters();
    defaults.setInteger(defaults.integerForKey(key) + 1, key);
    defaults.synchronize();
}

bool NRVToolTip::showInView(const View::Ptr& view, const std::optional<std::string>& text,
                            Image::Ptr topImage, Image::Ptr bottomImage,
                            const std::optional<std::string>& key, int maxShows,
                            bool onlyOncePerAppStart, Size size) {
    // Every refusal comes before anything is attached or counted, so a tip that was not shown does
    // not use up one of its key's showings.
    if (key && !mayShowKey(*key, maxShows, onlyOncePerAppStart)) {
        return false;
    }
    if (isShowingToolTip()) {
        return false;
    }
    if (size.width == 0 && size.height == 0) {
        // The image heights must be read here, before the images are moved into the tip.
        size = {kDefaultWidth, kDefaultHeight + heightOf(topImage) + heightOf(bottomImage)};
    }
    View::Ptr host = view;
    if (!host && Window::keyWindow()) {
        host = Window::keyWindow()->shared_from_this();
    }
    if (!host) {
        return false;
    }
    Size hostSize = host->bounds().size;
    // Centres the tip: in a 400 by 800 host, a 250 by 150 tip starts at (75, 325).
    auto tip = make<NRVToolTip>(Rect{(hostSize.width - size.width) / 2,
                                     (hostSize.height - size.height) / 2, size.width, size.height});
    tip->topImageView_->setImage(std::move(topImage));
    tip->bottomImageView_->setImage(std::move(bottomImage));
    tip->setText(text);
    host->addSubview(tip);
    state().showing = tip;
    View::animate(secondsOf(state().fadeInDuration), platform::Duration::zero(),
                  AnimationCurve::EaseOut, [tip] { tip->setHidden(false); });
    // The block holds the tip strongly, so the tip lives at least until the delay has passed. If a
    // tap has already removed it by then, hide finds no superview and does nothing.
    platform::mainQueue().after(secondsOf(state().displayDuration), [tip] { tip->hide(); });
    if (key) {
        countShowing(*key);
    }
    state().current = tip;
    return true;
}

// Leaves the stored counts alone. A key shown after this counts as new again, even within the same
// run.
void NRVToolTip::resetRuntimeCounter() {
    state().keysShownThisRun.clear();
}

void NRVToolTip::hideCurrentToolTip() {
    // The local copy keeps the tip alive while hide drops the shared reference to it.
    if (auto tip = state().current) {
        tip->hide();
    }
    // Needed as well as hide, which returns early for a tip without a superview and then leaves
    // the reference in place.
    state().current.reset();
}

void NRVToolTip::hide() {
    if (!superview()) {
        return;
    }
    forgetCurrent(this);
    // Never set back, so a tip that was hidden once is finished; each showing builds a new one.
    hiding_ = true;
    // The blocks hold the tip weakly, so if it is freed during the fade they do nothing.
    std::weak_ptr<View> weak = weak_from_this();
    View::animate(
        secondsOf(state().fadeOutDuration), platform::Duration::zero(), AnimationCurve::Linear,
        [weak] {
            if (auto tip = weak.lock()) {
                tip->setHidden(true);
            }
        },
        [weak](bool) {
            if (auto tip = weak.lock()) {
                tip->removeFromSuperview();
            }
        });
}

void NRVToolTip::touchesBegan(const Touch&) {
    hide();
}

// No text is the same as an empty one, and selects the image-only layout.
void NRVToolTip::setText(const std::optional<std::string>& text) {
    label_->setText(text.value_or(""));
    setNeedsLayout();
}

void NRVToolTip::layoutSubviews() {
    double width = bounds().width();
    double height = bounds().height();
    const auto& top = topImageView_->image();
    const auto& bottom = bottomImageView_->image();
    double topHeight = heightOf(top);
    double bottomHeight = heightOf(bottom);
    // The spacing depends on the top image alone; without one the text starts at the upper edge.
    double margin = top ? 5 : 0;
    topImageView_->setHidden(!top);
    bottomImageView_->setHidden(!bottom);
    if (!label_->text().empty()) {
        // The label takes the height the images leave. For a tip 220 high with images of 40 and
        // 30, it starts at 50 and is 140 high.
        label_->setFrame({10, topHeight + 2 * margin, width - 20,
                          height - topHeight - bottomHeight - 2 * margin});
        // With a text the images sit just outside the label's frame.
        topImageView_->setFrame({0, margin, width, topHeight});
        bottomImageView_->setFrame({0, label_->frame().maxY() + margin, width, bottomHeight});
    } else {
        topImageView_->setFrame({0, margin, width, topHeight});
        bottomImageView_->setFrame(
            {0, 2 * margin + topHeight + label_->frame().height(), width, bottomHeight});
    }
    // Has to follow the frames above, since it measures the text against the label's new bounds.
    adjustMultilineFontsize();
}

// Lowers the font size one point at a time until the wrapped text fits the label's height. From 18
// it tries 18, 17 and so on down to 10; if none fits, the last size tried stays.
void NRVToolTip::adjustMultilineFontsize() {
    if (label_->text().empty() || !label_->adjustsFontSizeToFitWidth()) {
        return;
    }
    double measuringWidth = label_->bounds().width() - 20;
    for (double size = label_->font().size(); size >= kMinimumFontSize; size -= 1) {
        label_->setFont(label_->font().withSize(size));
        if (label_->font().measureText(label_->text(), measuringWidth).height <=
            label_->bounds().height()) {
            return;
        }
    }
}

} // namespace payment
