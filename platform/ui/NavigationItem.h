#pragma once

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <string>

namespace platform::ui {

// What the navigation bar shows while its controller is on top: title and bar buttons.
class NavigationItem {
public:
    const std::string& title() const { return title_; }
    void setTitle(std::string t);
    const BarButtonItem::Ptr& leftBarButtonItem() const { return left_; }
    void setLeftBarButtonItem(BarButtonItem::Ptr item);
    const BarButtonItem::Ptr& rightBarButtonItem() const { return right_; }
    void setRightBarButtonItem(BarButtonItem::Ptr item);
    bool hidesBackButton() const { return hidesBackButton_; }
    void setHidesBackButton(bool hides, bool animated = false);
    // The title of the back button that leads back to this item's controller; empty: "Back".
    const std::string& backButtonTitle() const { return backTitle_; }
    void setBackButtonTitle(std::string t);

    // The bar showing this item redraws when it changes.
    void setObserver(std::function<void()> observer) { observer_ = std::move(observer); }

    // A view shown in place of the title, centred in the title's room at its own size.
    const View::Ptr& titleView() const { return titleView_; }
    void setTitleView(View::Ptr view);

private:
    void changed();

    std::string title_;
    std::string backTitle_;
    BarButtonItem::Ptr left_;
    BarButtonItem::Ptr right_;
    bool hidesBackButton_ = false;
    std::function<void()> observer_;
    View::Ptr titleView_;
};

} // namespace platform::ui
