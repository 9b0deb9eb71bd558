/*
 * Declares a push button built on Control, with a label and an image view as its own subviews.
 * What they show is derived: the per-state maps, the tint and the type are the source, and a
 * private refresh copies the values for the current state over. Text or images put directly on the
 * subviews therefore last only until the next refresh.
 */
#pragma once

#include "platform/ui/Control.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <map>
#include <optional>
#include <string>

namespace platform::ui {

// Decides the colours: a System button falls back to the tint and colours its image like its
// title, while a Custom one falls back to white and tints only template images.
enum class ButtonType { Custom, System };

// A control with a title and an image per state; a state without its own value shows the
// normal state's.
class Button : public Control {
public:
    explicit Button(ButtonType type = ButtonType::Custom);
    static std::shared_ptr<Button> withType(ButtonType type) { return make<Button>(type); }

    ButtonType buttonType() const { return type_; }

    // No title removes the state's entry, so that state shows the normal title again.
    void setTitle(std::optional<std::string> title, ControlState state = ControlState::Normal);
    std::optional<std::string> title(ControlState state) const;
    std::string currentTitle() const;
    void setTitleColor(std::optional<Color> color, ControlState state = ControlState::Normal);
    // The colour in effect for the state, fallbacks and dimming included, not just what was set.
    Color titleColor(ControlState state) const;
    void setImage(Image::Ptr image, ControlState state = ControlState::Normal);
    Image::Ptr image(ControlState state) const;
    void setBackgroundImage(Image::Ptr image, ControlState state = ControlState::Normal);
    Image::Ptr backgroundImage(ControlState state) const;

    // The tint of system buttons: their title and template images.
    const Color& tintColor() const { return tint_; }
    void setTintColor(const Color& c);
    const EdgeInsets& contentEdgeInsets() const { return contentInsets_; }
    void setContentEdgeInsets(const EdgeInsets& e);

    Label& titleLabel() { return *titleLabel_; }
    ImageView& imageView() { return *imageView_; }

    // Tab stops at an enabled button; Space then presses it, as a click would.
    bool canBecomeFirstResponder() const override { return isEnabled(); }
    // Focus changes only what draw paints, the ring, so a redraw is enough and no layout is
    // needed.
    void didBecomeFirstResponder() override { setNeedsDisplay(); }
    void didResignFirstResponder() override { setNeedsDisplay(); }
    bool pressKey(Key key) override;

    Size sizeThatFits(Size available) const override;
    void layoutSubviews() override;
    void draw(GraphicsContext& ctx, const Rect& rect) override;

protected:
    void stateChanged() override;

private:
    template <typename T>
    static T pick(const std::map<ControlState, T>& values, ControlState state, T fallback);
    // To be called after any change to the maps, the tint or the state, as the subviews don't
    // follow by themselves.
    void refresh();

    ButtonType type_;
    Color tint_;
    // Space kept free around image and title; it adds to the fitting size and shrinks the layout
    // box.
    EdgeInsets contentInsets_;
    std::map<ControlState, std::string> titles_;
    std::map<ControlState, Color> titleColors_;
    std::map<ControlState, Image::Ptr> images_;
    std::map<ControlState, Image::Ptr> backgroundImages_;
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<ImageView> imageView_;
};

} // namespace platform::ui
