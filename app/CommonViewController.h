#pragma once

#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/ViewController.h"

#include <functional>
#include <memory>

// A screen that can lay a blind with a spinner over itself while it blocks the main thread, and
// that carries a refresh button in its navigation bar.
class CommonViewController : public platform::ui::ViewController {
public:
    platform::ui::View* blindView() const { return blindView_.lock().get(); }
    void setBlindView(std::weak_ptr<platform::ui::View> view) { blindView_ = std::move(view); }
    platform::ui::ActivityIndicator* activityIndicatorView() const {
        return activityIndicatorView_.lock().get();
    }
    void setActivityIndicatorView(std::weak_ptr<platform::ui::ActivityIndicator> view) {
        activityIndicatorView_ = std::move(view);
    }

    // On: the back button goes, the refresh button is disabled, the blind and the spinner show,
    // and the main loop runs for 0.1 s so they are drawn before the caller blocks it. Off undoes
    // it all.
    void setBlind(bool on);
    bool blind();
    void appendRefreshButton(std::function<void()> action);

private:
    std::weak_ptr<platform::ui::View> blindView_;
    std::weak_ptr<platform::ui::ActivityIndicator> activityIndicatorView_;
};
