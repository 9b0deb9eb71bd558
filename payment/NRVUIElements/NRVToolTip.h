#pragma once

#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <memory>
#include <optional>
#include <string>

namespace payment {

// A transient notice: a small rounded panel centred over a view (or the key window) with an
// image above and below a short text; it goes by itself after the display duration or at a
// tap. One tip at a time. A keyed tip is shown in a limited number of app runs (counted in the
// user-defaults store under the key) and, unless asked otherwise, once per run.
class NRVToolTip : public platform::ui::View {
public:
    explicit NRVToolTip(const platform::ui::Rect& frame);
    ~NRVToolTip() override;

    // Process-wide durations in seconds, for every later tip.
    static void setDisplayDuration(double seconds);
    static void setFadeInDuration(double seconds);
    static void setFadeOutDuration(double seconds);
    static double displayDuration();

    // The reader notices' form: short durations that stay in force, the current tip hidden, the
    // image shown over the key window.
    static void displayDefaultToolTipWithIconImage(platform::ui::Image::Ptr image);
    // An image-only tip 10 points larger than the image each way.
    static bool showInView(const platform::ui::View::Ptr& view, platform::ui::Image::Ptr image);
    // The one operation that shows a tip; true when it did. A zero size is 250 points wide and
    // 150 points plus the images' heights tall.
    static bool showInView(const platform::ui::View::Ptr& view,
                           const std::optional<std::string>& text,
                           platform::ui::Image::Ptr topImage, platform::ui::Image::Ptr bottomImage,
                           const std::optional<std::string>& key, int maxShows = 2,
                           bool onlyOncePerAppStart = true, platform::ui::Size size = {0, 0});
    static void resetRuntimeCounter();
    static void hideCurrentToolTip();
    static std::shared_ptr<NRVToolTip> currentToolTip();
    // Whether a tip is up now, so that no other is shown. A tip that left its host in any way
    // (hidden, removed, its host gone) no longer counts.
    static bool isShowingToolTip();
    // Where the show counters live; the standard store unless set (null: the standard store).
    static void setUserDefaults(std::shared_ptr<platform::UserDefaults> defaults);

    void hide();
    void touchesBegan(const platform::ui::Touch& touch) override;
    void layoutSubviews() override;

    std::string text() const { return label_->text(); }
    void setText(const std::optional<std::string>& text);
    platform::ui::ImageView& topImageView() const { return *topImageView_; }
    platform::ui::ImageView& bottomImageView() const { return *bottomImageView_; }
    platform::ui::Label& textLabel() const { return *label_; }

private:
    void adjustMultilineFontsize();
    static bool mayShowKey(const std::string& key, int maxShows, bool onlyOncePerAppStart);
    static void countShowing(const std::string& key);

    std::shared_ptr<platform::ui::Label> label_;
    std::shared_ptr<platform::ui::ImageView> topImageView_;
    std::shared_ptr<platform::ui::ImageView> bottomImageView_;
    bool hiding_ = false;
};

} // namespace payment
