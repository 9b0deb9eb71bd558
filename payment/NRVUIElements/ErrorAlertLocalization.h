#pragma once

#include "platform/foundation/Error.h"
#include "platform/ui/AlertView.h"

#include <limits>
#include <memory>

namespace payment {

// The tag that stands for "no tag": the alert keeps the platform's default.
inline constexpr int kStandardAlertNoTag = std::numeric_limits<int>::max();

// The title and the message an alert shows for the error: by its domain and code, from the
// back end's own texts or the package's; never empty of meaning, never absent.
std::string alertTitle(const platform::Error& error);
std::string alertMessage(const platform::Error& error);

// Shows the error's alert with one "OK" button, the delegate told of the tap and the tag set
// unless it is kStandardAlertNoTag. An invalid-access-token error shows nothing (the login
// screen takes over): null then.
platform::ui::AlertView::Ptr
showStandardAlertView(const platform::Error& error,
                      std::weak_ptr<platform::ui::AlertViewDelegate> delegate = {},
                      int tag = kStandardAlertNoTag);

} // namespace payment
