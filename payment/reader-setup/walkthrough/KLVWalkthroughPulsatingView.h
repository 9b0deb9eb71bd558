#pragma once

#include "platform/ui/Color.h"
#include "platform/ui/ShapeView.h"
#include "platform/ui/View.h"

#include <array>
#include <memory>
#include <optional>

namespace payment {

// Concentric circles behind the walkthrough icon while it scans: each ring grows into the next
// outer ring and fades like it, once a second. Circle 0 is the outermost, invisible ring;
// circles 4 and 5 are the inner disc.
class KLVWalkthroughPulsatingView : public platform::ui::View {
public:
    static constexpr size_t kCircleCount = 6;
    static constexpr const char* kAnimationKey = "circleAnimation";

    KLVWalkthroughPulsatingView();

    bool isAnimating() const { return animating_; }
    void setAnimating(bool animating);
    void setTintColor(const platform::ui::Color& tint);
    const platform::ui::EdgeInsets& klv_layoutMargins() const { return layoutMargins_; }
    void setKlv_layoutMargins(const platform::ui::EdgeInsets& margins);
    // The shape of each circle, in order (later ones lie above earlier ones).
    const std::array<std::shared_ptr<platform::ui::ShapeView>, kCircleCount>& circleLayers() const {
        return circleLayers_;
    }

    std::array<platform::ui::Color, kCircleCount> circleColors() const;
    std::array<platform::ui::Rect, kCircleCount> circleFrames() const;
    void layoutSubviews() override;

private:
    void setupLayers();
    void applyColors();
    void startPulseAnimation();
    void stopPulseAnimation();

    bool animating_ = true;
    std::array<std::shared_ptr<platform::ui::ShapeView>, kCircleCount> circleLayers_;
    platform::ui::EdgeInsets layoutMargins_;
    platform::ui::Rect lastLayoutRect_;
    std::optional<platform::ui::Color> tint_;
};

} // namespace payment
