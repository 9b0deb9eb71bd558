#pragma once

#include "platform/ui/Color.h"
#include "platform/ui/View.h"

namespace platform::ui {

enum class ProgressViewStyle { Default, Bar };

// A horizontal bar filled from the left to its progress (0 to 1) over its track.
class ProgressView : public View {
public:
    explicit ProgressView(ProgressViewStyle style = ProgressViewStyle::Default);

    ProgressViewStyle style() const { return style_; }
    double progress() const { return progress_; }
    // Clamped to 0...1.
    void setProgress(double progress);
    const Color& trackTintColor() const { return track_; }
    void setTrackTintColor(const Color& c);
    const Color& progressTintColor() const { return fill_; }
    void setProgressTintColor(const Color& c);

    void draw(GraphicsContext& ctx, const Rect& rect) override;

private:
    ProgressViewStyle style_;
    double progress_ = 0;
    Color track_;
    Color fill_;
};

} // namespace platform::ui
