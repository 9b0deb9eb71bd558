#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>

namespace platform::ui {

// The bar on top of a navigation controller: back button, title, the top item's bar buttons.
class NavigationBar : public View {
public:
    static constexpr double barHeight = 44;

    NavigationBar();

    // Shows `item`; `backTitle` set means a back button leads to the item below.
    void show(NavigationItem* item, std::optional<std::string> backTitle);
    void setBackAction(std::function<void()> action) { backAction_ = std::move(action); }
    const Color& barTintColor() const { return barTint_; }
    void setBarTintColor(const Color& c);
    // The colour asked for the bar's buttons and title; they are drawn in the nearest colour
    // that reads at 4.5:1 on the bar (itemColor(), titleColor()).
    const Color& tintColor() const { return tint_; }
    void setTintColor(const Color& c);
    void setTitleTextColor(const Color& c);
    // What shows through a see-through bar: the screens under it.
    void setBackdropColor(const Color& c);
    // The opaque colour the bar's text stands on.
    Color effectiveBackgroundColor() const;
    Color itemColor() const;
    Color titleColor() const;

    // The views made for the current item, for tests and layout.
    Button* backButton() const { return back_.get(); }
    Button* leftButton() const { return left_.get(); }
    Button* rightButton() const { return right_.get(); }
    Label& titleLabel() const { return *title_; }

    void layoutSubviews() override;
    void draw(GraphicsContext& ctx, const Rect& rect) override;

private:
    void rebuild();
    Rect titleFrame(double leftEdge, double rightEdge, double top) const;
    std::function<void()> rebuilder();
    std::shared_ptr<Button> buttonFor(const BarButtonItem::Ptr& item);

    NavigationItem* item_ = nullptr;
    std::optional<std::string> backTitle_;
    std::function<void()> backAction_;
    Color barTint_ = Color::white(0.97);
    Color tint_ = Color::systemBlue();
    Color titleText_ = Color::black();
    Color backdrop_ = Color::whiteColor();
    std::shared_ptr<Label> title_;
    std::shared_ptr<Button> back_;
    std::shared_ptr<Button> left_;
    std::shared_ptr<Button> right_;
    View::Ptr titleView_;
};

} // namespace platform::ui
