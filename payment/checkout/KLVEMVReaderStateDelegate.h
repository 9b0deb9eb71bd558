#pragma once

#include "payment/model/KLVJSTransactionProgressScreen.h"
#include "platform/foundation/Error.h"

#include <memory>
#include <string>

namespace payment {

class KLVEMVReaderAbstractStateMachine;

// The card reader screen as the EMV reader state machine sees it. Every call arrives on the
// main queue.
class KLVEMVReaderStateDelegate {
public:
    virtual ~KLVEMVReaderStateDelegate() = default;
    virtual void startActivityIndicator() = 0;
    virtual void stopActivityIndicator() = 0;
    virtual void showCardInsertionAnimation() = 0;
    // The delegate lets go of the machine here.
    virtual void readerStateMachineDidExit(KLVEMVReaderAbstractStateMachine& machine) = 0;
    virtual void showError(const platform::Error& error) = 0;
    // Shows the instruction text that belongs to the key.
    virtual void displayStringForKey(const std::string& key) = 0;
    virtual void cardProcessingHasStarted() = 0;
    // Shows a progress screen, or with none ends the one showing.
    virtual void
    presentTransactionProgressScreen(std::shared_ptr<KLVJSTransactionProgressScreen> screen) {
        (void)screen;
    }
};

} // namespace payment
