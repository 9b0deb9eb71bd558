#pragma once

namespace payment {

class KLVTerminalSetupNavigationController;

// The first screen of reader set-up, and the one the container was closed from.
enum KLVTerminalSetupStep : unsigned long {
    KLVTerminalSetupStepWalkthrough = 0,
    KLVTerminalSetupStepFirmwareUpdate = 1,
};

// Told once the set-up container has gone.
class KLVTerminalSetupDelegate {
public:
    virtual ~KLVTerminalSetupDelegate() = default;
    virtual void terminalSetupDidDismissFromState(KLVTerminalSetupNavigationController& setup,
                                                  KLVTerminalSetupStep step, bool success) = 0;
};

} // namespace payment
