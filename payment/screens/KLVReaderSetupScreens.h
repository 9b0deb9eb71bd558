#pragma once

#include "platform/ui/ViewController.h"

#include <functional>

namespace payment {

// The reader set-up walkthrough the card reader screen opens for a PIN device that was never
// set up: a navigation controller, presented modally. None when no set-up is installed.
using KLVTerminalSetupFactory = std::function<platform::ui::ViewController::Ptr()>;
void setTerminalSetupFactory(KLVTerminalSetupFactory factory);
platform::ui::ViewController::Ptr terminalSetup();

} // namespace payment
