#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

#include <functional>
#include <memory>

namespace payment {

// The reader set-up walkthrough the card reader screen opens for a PIN device that was never
// set up: a navigation controller, presented modally. None when no set-up is installed.
using KLVTerminalSetupFactory = std::function<platform::ui::ViewController::Ptr()>;
void setTerminalSetupFactory(KLVTerminalSetupFactory factory);
platform::ui::ViewController::Ptr terminalSetup();

// Instructions laid over the card reader screen (how to allow the microphone, which the audio
// readers need); its bottom button closes them.
class KLVInstructionsView : public platform::ui::View {
public:
    virtual platform::ui::Button& bottomButton() = 0;
};

using KLVInstructionsViewFactory = std::function<std::shared_ptr<KLVInstructionsView>()>;
// An empty factory goes back to the plain text-and-button view.
void setMicrophoneInstructionsFactory(KLVInstructionsViewFactory factory);
std::shared_ptr<KLVInstructionsView> instructionsViewForMicrophoneSettings();

} // namespace payment
