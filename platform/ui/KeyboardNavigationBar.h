/*
 * Declares a view whose buttons report to callbacks that its user sets at any time after
 * construction. The bar decides nothing about which field comes next; that is left to the
 * callbacks.
 */
#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>

namespace platform::ui {

// The bar over the keyboard of a form: previous and next field, and done.
class KeyboardNavigationBar : public View {
public:
    // For whoever sets the bar's frame: the constructor does not apply it, and layoutSubviews()
    // follows the actual bounds.
    static constexpr double kHeight = 44;

    KeyboardNavigationBar();

    Button& previousButton() { return *previous_; }
    Button& nextButton() { return *next_; }
    Button& doneButton() { return *done_; }
    void setOnPrevious(std::function<void()> f) { onPrevious_ = std::move(f); }
    void setOnNext(std::function<void()> f) { onNext_ = std::move(f); }
    void setOnDone(std::function<void()> f) { onDone_ = std::move(f); }

    void layoutSubviews() override;

private:
    std::shared_ptr<Button> previous_;
    std::shared_ptr<Button> next_;
    std::shared_ptr<Button> done_;
    std::function<void()> onPrevious_;
    std::function<void()> onNext_;
    std::function<void()> onDone_;
};

} // namespace platform::ui
