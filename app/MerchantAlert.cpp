#include "app/MerchantAlert.h"

#include "platform/dispatch/MainQueue.h"
#include "platform/foundation/Log.h"
#include "platform/ui/AlertView.h"

void showMerchantAlert(const std::string& title, const std::string& message) {
    platform::log("Alert: " + title + (message.empty() ? "" : ": " + message));
    platform::mainQueue().async(
        [title, message] { platform::ui::AlertView::create(title, message, {}, "OK")->show(); });
}
