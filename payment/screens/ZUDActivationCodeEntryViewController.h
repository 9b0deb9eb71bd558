/*
 * Declares the activation code screen and the interface through which an observer follows its
 * appearing and disappearing. A caller may set a service and an observer, then fills in texts and
 * help link with configureForDetails; from there a completed code drives the screen without
 * further calls. The service and the observer are not owned, and alive_ ties pending answers to
 * the screen's lifetime.
 */
#pragma once

#include "payment/model/KLVJSAccountDetails.h"
#include "payment/screens/KLVPaymentNavigationSubViewController.h"
#include "payment/screens/NRVNumericCodeEntryViewController.h"

#include "platform/foundation/URL.h"

#include <memory>
#include <optional>

namespace payment {

class NRVCashierWebService;
// Declared ahead because the observer interface below takes the screen by reference.
class ZUDActivationCodeEntryViewController;

// Observer of the screen's appearance. Each call comes after the base class has handled the same
// event, and the screen holds its observer weakly, so someone else must keep it alive.
class ZUDActivationCodeEntryViewControllerPresentationDelegate {
public:
    virtual ~ZUDActivationCodeEntryViewControllerPresentationDelegate() = default;
    virtual void activationCodeEntryViewControllerWillAppear(ZUDActivationCodeEntryViewController&,
                                                             bool animated) = 0;
    virtual void activationCodeEntryViewControllerDidAppear(ZUDActivationCodeEntryViewController&,
                                                            bool animated) = 0;
    virtual void
    activationCodeEntryViewControllerWillDisappear(ZUDActivationCodeEntryViewController&,
                                                   bool animated) = 0;
    virtual void
    activationCodeEntryViewControllerDidDisappear(ZUDActivationCodeEntryViewController&,
                                                  bool animated) = 0;
};

// The merchant account's activation: a complete code goes to the back end, whose answer closes
// the screen, updates its hint, title and help link for another try, or locks the entry.
class ZUDActivationCodeEntryViewController : public NRVNumericCodeEntryViewController,
                                             public NRVNumericCodeEntryViewControllerDelegate,
                                             public KLVPaymentNavigationSubViewControllerProtocol {
public:
    // The back end the screen uses; the process's own unless set.
    void setWebService(NRVCashierWebService* service) { webService_ = service; }
    // The reference follows later setHelpURL calls; copy the value to keep it.
    const std::optional<platform::URL>& helpURL() const { return helpURL_; }
    void setHelpURL(const std::optional<platform::URL>& url);
    void setPresentationDelegate(
        std::weak_ptr<ZUDActivationCodeEntryViewControllerPresentationDelegate> delegate) {
        presentationDelegate_ = std::move(delegate);
    }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    unsigned supportedInterfaceOrientations() const override;
    void presentBrowserForHelpUrl(const std::string& senderTitle);
    void configureForDetails(const KLVJSAccountDetails& details);

    // Part of the entry delegate interface; the screen takes no action of its own on a cancel.
    void numericCodeEntryViewControllerDidCancel(NRVNumericCodeEntryViewController&) override {}
    void numericCodeEntryViewControllerUserCompletedEntryOfCode(NRVNumericCodeEntryViewController&,
                                                                const std::string& code) override;

    KLVPaymentNavigationController* paymentNavigationController() const override;
    std::optional<bool> paymentNavigationControllerShouldHideTransactionSummary(
        KLVPaymentNavigationController&) override {
        return true;
    }

private:
    // To be called only while the screen exists: the service callback checks alive_ before it
    // comes here.
    void activationAnswered(const std::shared_ptr<KLVJSAccountActivation>& activation,
                            const std::optional<platform::Error>& error);
    template <class F> void tellPresentationDelegate(F f);

    // Not owned. It is looked up again at each submission, so a service set here must stay valid
    // for as long as codes can be entered.
    NRVCashierWebService* webService_ = nullptr;
    // Change it through setHelpURL only, which keeps the help button in step with it.
    std::optional<platform::URL> helpURL_;
    std::weak_ptr<ZUDActivationCodeEntryViewControllerPresentationDelegate> presentationDelegate_;
    // Its value is not read; only its lifetime counts. Weak copies held by pending callbacks
    // expire when the screen is destroyed.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace payment
