#pragma once

#include <string>

// Shows the merchant a message in an alert with the one button "OK", on the main queue, from
// any thread; the caller does not wait for it. The console gets the same line.
void showMerchantAlert(const std::string& title, const std::string& message);

// The console's sentence for an alert the merchant is shown.
std::string merchantAlertLine(const std::string& title, const std::string& message);
