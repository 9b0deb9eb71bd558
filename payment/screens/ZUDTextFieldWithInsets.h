#pragma once

#include "platform/ui/TextField.h"

#include <memory>

namespace payment {

// A text field whose text sits inside insets, with an optional left view at a fixed frame; its
// clear button keeps half the right inset from the edge.
class ZUDTextFieldWithInsets : public platform::ui::TextField {
public:
    ZUDTextFieldWithInsets();
    explicit ZUDTextFieldWithInsets(const platform::ui::Rect& frame);

    const platform::ui::EdgeInsets& textInsets_ZUD() const { return insets_; }
    void setTextInsets_ZUD(const platform::ui::EdgeInsets& insets) { insets_ = insets; }
    const platform::ui::Rect& leftViewFrame() const { return leftViewFrame_; }
    void setLeftViewFrame(const platform::ui::Rect& frame) { leftViewFrame_ = frame; }
    const std::shared_ptr<platform::ui::View>& leftView() const { return leftView_; }
    void setLeftView(std::shared_ptr<platform::ui::View> view);

    platform::ui::Rect rectWithCurrentInsetForBounds(const platform::ui::Rect& bounds) const;
    platform::ui::Rect textRectForBounds(const platform::ui::Rect& bounds) const;
    platform::ui::Rect editingRectForBounds(const platform::ui::Rect& bounds) const;
    platform::ui::Rect leftViewRectForBounds(const platform::ui::Rect&) const {
        return leftViewFrame_;
    }
    platform::ui::Rect clearButtonRectForBounds(const platform::ui::Rect& bounds) const override;

    void layoutSubviews() override;

private:
    platform::ui::EdgeInsets insets_;
    platform::ui::Rect leftViewFrame_;
    std::shared_ptr<platform::ui::View> leftView_;
};

} // namespace payment
