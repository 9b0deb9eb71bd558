/*
 * Logs a merchant alert on the calling thread, then queues the alert itself.
 */
#include "app/MerchantAlert.h"

#include "platform/dispatch/MainQueue.h"
#include "platform/foundation/Log.h"
#include "platform/ui/AlertView.h"

std::string merchantAlertLine(const std::string& title, const std::string& message) {
    return "the merchant is shown \"" + title + "\"" + (message.empty() ? "" : ": " + message);
}

void showMerchantAlert(const std::string& title, const std::string& message) {
    platform::log(merchantAlertLine(title, message));
    // The strings are captured by copy, since the caller's may be gone when the alert is shown.
    platform::mainQueue().async(
        [title, message] { platform::ui::AlertView::create(title, message, {}, "OK")->show(); });
}
