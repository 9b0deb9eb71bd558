/*
 * Builds an alert from a signup notification, or returns null when there is nothing fit to show.
 */
#include "payment/model/SignupNotificationAlert.h"

namespace payment {

platform::ui::AlertView::Ptr
alertViewWithSignupNotification(const std::shared_ptr<KLVJSSignupNotification>& notification) {
    if (!notification) {
        return nullptr;
    }
    // A missing text becomes an empty one, so the check below covers both cases.
    const auto title = notification->title().value_or("");
    const auto message = notification->message().value_or("");
    if (title.empty() || message.empty()) {
        return nullptr;
    }
    return platform::ui::AlertView::create(title, message, {}, std::string("OK"));
}

} // namespace payment
