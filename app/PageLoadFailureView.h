#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <string>

// What stands in place of the till page while it cannot be loaded: a plain message with the
// reason, when the app tries again by itself, and a Retry button.
class PageLoadFailureView : public platform::ui::View {
public:
    PageLoadFailureView();

    // What became of the page: it never loaded, or its process stopped once it had.
    enum class Failure { notLoaded, stopped };

    // The engine's reason and the address that failed.
    void setReason(Failure failure, const std::string& reason, const std::string& address);
    // 0 or less: a try is under way.
    void setSecondsUntilRetry(int seconds);
    void setRetryAction(std::function<void()> action);

    const platform::ui::Label& titleLabel() const { return *title_; }
    const platform::ui::Label& reasonLabel() const { return *reason_; }
    const platform::ui::Label& countdownLabel() const { return *countdown_; }
    platform::ui::Button& retryButton() const { return *retry_; }

    void layoutSubviews() override;

private:
    std::shared_ptr<platform::ui::Label> title_;
    std::shared_ptr<platform::ui::Label> reason_;
    std::shared_ptr<platform::ui::Label> countdown_;
    std::shared_ptr<platform::ui::Button> retry_;
    std::function<void()> action_;
};
