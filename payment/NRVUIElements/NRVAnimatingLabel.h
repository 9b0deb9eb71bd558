#pragma once

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>

namespace payment {

// One line of text with a shimmer: while it animates, a soft band of the highlight colour runs
// across the text from left to right every 3 s. Two copies of the text lie one above the
// other; the upper one, in the highlight colour, is masked by a horizontal gradient that
// slides sideways.
class NRVAnimatingLabel : public platform::ui::View {
public:
    NRVAnimatingLabel();
    explicit NRVAnimatingLabel(const platform::ui::Rect& frame);
    ~NRVAnimatingLabel() override;
    NRVAnimatingLabel(const NRVAnimatingLabel&) = delete;
    NRVAnimatingLabel& operator=(const NRVAnimatingLabel&) = delete;

    const std::string& text() const { return text_; }
    void setText(std::string text);
    const platform::ui::Font& font() const { return font_; }
    void setFont(const platform::ui::Font& font);
    const platform::ui::Color& textColor() const { return textColor_; }
    void setTextColor(const platform::ui::Color& color);
    const platform::ui::Color& highlightTextColor() const { return highlightTextColor_; }
    void setHighlightTextColor(const platform::ui::Color& color);
    void setBackgroundColor(const platform::ui::Color& color);

    // Starts a fresh pass from the left; does nothing before the first layout.
    void startAnimation();
    void stopAnimation();
    // Starts again only when the shimmer is meant to run (coming back to the foreground).
    void restartAnimation();
    bool isAnimating() const { return isAnimating_; }

    void layoutSubviews() override;

    platform::ui::Label& primaryLabel() const { return *primaryLabel_; }
    platform::ui::Label& secondaryLabel() const { return *secondaryLabel_; }
    platform::ui::View& maskLayer() const { return *mask_; }

private:
    void setupView();

    std::string text_;
    platform::ui::Font font_;
    platform::ui::Color textColor_;
    platform::ui::Color highlightTextColor_;
    std::shared_ptr<platform::ui::Label> primaryLabel_;
    std::shared_ptr<platform::ui::Label> secondaryLabel_;
    std::shared_ptr<platform::ui::View> mask_;
    bool isAnimating_ = false;
    platform::NotificationCenter::ObserverId foregroundObserver_ = 0;
};

} // namespace payment
