#pragma once

#include "payment/NRVUIElements/ControlStateBits.h"
#include "platform/ui/Button.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace payment {

// A button with a background and a border colour per control state. The current state is one
// value, never a combination: disabled, else selected, else highlighted, else normal.
class NRVButton : public platform::ui::Button {
public:
    using ColorMap = std::map<ControlStateBits, platform::ui::Color>;
    using Block = std::function<void()>;

    explicit NRVButton(platform::ui::ButtonType type = platform::ui::ButtonType::Custom);

    void setBackgroundColor(std::optional<platform::ui::Color> color, ControlStateBits state);
    void setBorderColor(std::optional<platform::ui::Color> color, ControlStateBits state);
    // The border colour stored for exactly that state.
    std::optional<platform::ui::Color> borderColorForState(ControlStateBits state) const;
    void updateColorsForCurrentControlState();
    ControlStateBits currentControlState() const;

    ColorMap& backgroundColorsForStates() { return backgroundColors_; }
    void setBackgroundColorsForStates(ColorMap colors) { backgroundColors_ = std::move(colors); }
    ColorMap& borderColorsForStates() { return borderColors_; }
    void setBorderColorsForStates(ColorMap colors) { borderColors_ = std::move(colors); }

    double cornerRadius() const { return layer().cornerRadius(); }
    void setCornerRadius(double r) { layer().setCornerRadius(r); }
    const platform::ui::Font& titleLabelFont() const { return titleFont_; }
    void setTitleLabelFont(const platform::ui::Font& font);
    bool adjustsImageTintColorToTitleColor() const { return adjustsImageTint_; }
    void setAdjustsImageTintColorToTitleColor(bool adjusts) { adjustsImageTint_ = adjusts; }

    using Button::setTitleColor;
    void setTitleColor(std::optional<platform::ui::Color> color, ControlStateBits state);
    void setHighlighted(bool h) override;
    void setSelected(bool s) override;
    void setEnabled(bool e) override;
    void layoutSubviews() override;

    // Blocks by action name; only "TouchInside" is wired to an event (touch up inside).
    void setAction(const std::string& name, Block block);
    const std::map<std::string, Block>& actions() const { return actions_; }
    void setActions(std::map<std::string, Block> actions) { actions_ = std::move(actions); }
    void doTouchUpInside();

private:
    ColorMap backgroundColors_;
    ColorMap borderColors_;
    platform::ui::Font titleFont_;
    bool adjustsImageTint_ = false;
    std::map<std::string, Block> actions_;
    bool touchInsideWired_ = false;
};

} // namespace payment
