#pragma once

#include "payment/model/KLVJSSignupNotification.h"

#include "platform/ui/AlertView.h"

#include <memory>

namespace payment {

// An alert with the notification's title and message and the single cancel button "OK", for
// the caller to show; none unless both texts are non-empty.
platform::ui::AlertView::Ptr
alertViewWithSignupNotification(const std::shared_ptr<KLVJSSignupNotification>& notification);

} // namespace payment
