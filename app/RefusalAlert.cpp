/*
 * Shows a refusal as a new alert, or rewrites the message of the one still up with a higher count.
 */
#include "app/RefusalAlert.h"

#include "platform/ui/Window.h"

namespace {

std::string withCount(const std::string& message, int more) {
    return message + "\n(and " + std::to_string(more) + " more refused)";
}

} // namespace

RefusalAlert& RefusalAlert::shared() {
    static RefusalAlert refusals;
    return refusals;
}

void RefusalAlert::show(const std::string& message) {
    RefusalAlert& refusals = shared();
    auto alert = refusals.alert_.lock();
    auto* window = platform::ui::Window::keyWindow();
    // An alert on its way out would take the count with it unseen, so it is replaced. The text is
    // rebuilt from the first message each time: the third refusal reads "(and 2 more refused)".
    if (alert && !alert->isDismissing() && window == refusals.window_) {
        alert->setMessage(withCount(refusals.firstMessage_, ++refusals.more_));
        // The longer message takes a taller panel, which the alert sizes.
        alert->setNeedsLayout();
        return;
    }
    alert = platform::ui::AlertView::create(kTitle, message, {}, "OK");
    refusals.alert_ = alert;
    refusals.window_ = window;
    refusals.firstMessage_ = message;
    refusals.more_ = 0;
    alert->show();
}
