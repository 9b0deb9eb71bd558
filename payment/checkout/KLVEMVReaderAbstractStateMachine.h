#pragma once

#include "payment/checkout/KLVCheckoutStepController.h"
#include "payment/checkout/KLVEMVReaderState.h"
#include "payment/checkout/KLVEMVReaderStateDelegate.h"
#include "payment/model/Value.h"
#include "platform/dispatch/SerialQueue.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace payment {

// A state machine whose transitions all run, one at a time, on a serial queue of its own. A
// transition is checked against the allowed-transition table on the queue, against the state it
// finds there, and then its handler runs; a handler that runs into an error keeps the machine
// where it was. The final state is entered once.
class KLVEMVReaderAbstractStateMachine
    : public std::enable_shared_from_this<KLVEMVReaderAbstractStateMachine> {
public:
    static constexpr const char* kQueueLabel = "com.kelvo.emv_state_machine";

    virtual ~KLVEMVReaderAbstractStateMachine();
    KLVEMVReaderAbstractStateMachine(const KLVEMVReaderAbstractStateMachine&) = delete;
    KLVEMVReaderAbstractStateMachine& operator=(const KLVEMVReaderAbstractStateMachine&) = delete;

    // The only way to change state; a transition that is not allowed is dropped silently.
    void performTransition(KLVEMVReaderTransition transition, KLVEMVReaderState state,
                           std::optional<Json> dictionary);
    virtual bool isTransitionAllowed(KLVEMVReaderTransition transition,
                                     KLVEMVReaderState state) const;

    bool errorOccured() const { return errorOccured_; }
    void setErrorOccured(bool occured) { errorOccured_ = occured; }
    KLVEMVReaderState state() const { return state_; }
    std::shared_ptr<KLVEMVReaderStateDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<KLVEMVReaderStateDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    const std::string& checkoutAppString() const { return checkoutAppString_; }
    const std::string& checkoutIdString() const { return checkoutIdString_; }
    // The gateway's answers set it on the main queue while transitions read it on the queue.
    std::string txId() const {
        std::lock_guard lock(txIdMutex_);
        return txId_;
    }
    void setTxId(std::string txId) {
        std::lock_guard lock(txIdMutex_);
        txId_ = std::move(txId);
    }
    std::shared_ptr<KLVCheckoutStepController> stepController() const {
        return stepController_.lock();
    }
    platform::Queue& dispatchQueue() { return *dispatchQueue_; }

protected:
    KLVEMVReaderAbstractStateMachine(std::weak_ptr<KLVCheckoutStepController> stepController,
                                     std::weak_ptr<KLVEMVReaderStateDelegate> delegate,
                                     std::string checkoutApp, std::string checkoutId);
    // Enters state 1 by transition 1 without a dictionary, on the caller's thread; the maker
    // calls it once the object is complete.
    void start();

    // The hooks; they do nothing here. The handler may replace the dictionary.
    virtual void handleTransition(KLVEMVReaderTransition transition, KLVEMVReaderState state,
                                  std::optional<Json>& dictionary);
    virtual void enteredState(KLVEMVReaderState state, KLVEMVReaderTransition transition,
                              const std::optional<Json>& dictionary);
    virtual void willLeaveState(KLVEMVReaderState state, KLVEMVReaderTransition transition,
                                const std::optional<Json>& dictionary);

private:
    void runTransition(KLVEMVReaderTransition transition, KLVEMVReaderState state,
                       std::optional<Json> dictionary);

    // Read from any thread (the unplug observer, the error path), written on the queue.
    std::atomic<bool> errorOccured_ = false;
    std::atomic<KLVEMVReaderState> state_ = KLVEMVReaderStateReaderPluggedIn;
    std::shared_ptr<platform::SerialQueue> dispatchQueue_;
    std::weak_ptr<KLVEMVReaderStateDelegate> delegate_;
    std::string checkoutAppString_;
    mutable std::mutex txIdMutex_;
    std::string txId_;
    std::string checkoutIdString_;
    std::weak_ptr<KLVCheckoutStepController> stepController_;
};

} // namespace payment
