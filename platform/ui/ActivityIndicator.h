#pragma once

#include "platform/dispatch/Queue.h"
#include "platform/ui/View.h"

#include <optional>

namespace platform::ui {

enum class ActivityIndicatorStyle { WhiteLarge, White, Gray };

// The spinner: twelve spokes whose brightness turns once a second, stepped by timers of the
// main queue while it animates in a window.
class ActivityIndicator : public View {
public:
    explicit ActivityIndicator(ActivityIndicatorStyle style = ActivityIndicatorStyle::White);
    ~ActivityIndicator() override;

    ActivityIndicatorStyle style() const { return style_; }
    void setStyle(ActivityIndicatorStyle s);
    const Color& color() const { return color_; }
    void setColor(const Color& c);
    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setHidesWhenStopped(bool h);

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating_; }
    // Which spoke is brightest now (0..11); it advances while animating.
    int phase() const { return phase_; }

    Size sizeThatFits(Size available) const override;
    void draw(GraphicsContext& ctx, const Rect& rect) override;

protected:
    void didMoveToWindow() override;

private:
    void scheduleStep();
    void cancelStep();

    ActivityIndicatorStyle style_;
    Color color_;
    bool hidesWhenStopped_ = true;
    bool animating_ = false;
    int phase_ = 0;
    std::optional<TimerId> timer_;
};

} // namespace platform::ui
