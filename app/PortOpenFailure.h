#pragma once

#include <functional>
#include <string>

// The title every job shows when the printer's port does not open; the page and the send
// operations' outcomes keep it as it is.
inline constexpr const char* kFailToOpenPort = "Fail to Open Port";

// What the merchant reads under that title: why the port did not open and what to check for the
// kind of port named (power, cable or network, the address chosen in set-up).
std::string portOpenFailureMessage(const std::string& portName);

// Shows the title with that message and the buttons "OK" and "Retry", on the main queue, from any
// thread. "Retry" runs `retry` on the main queue; the job is only sent again when the merchant
// asks for it.
void showPortOpenFailure(const std::string& portName, std::function<void()> retry);
