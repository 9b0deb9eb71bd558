/*
 * Takes a completed activation code to the cashier service and turns the answer into what the
 * merchant sees next. viewDidLoad makes the screen its own entry delegate, so a finished code
 * comes back to it, is submitted under an activity overlay, and the answer goes to
 * activationAnswered. That either dismisses the screen or resets the entry and refreshes hint,
 * title and help link. helpURL_ is shared by the account details, the answers and the help button,
 * which reads it when tapped.
 */
#include "payment/screens/ZUDActivationCodeEntryViewController.h"

#include "payment/NRVUIElements/ErrorAlertLocalization.h"
#include "payment/NRVUIElements/KLVAnalytics.h"
#include "payment/NRVUIElements/KLVColorStyle.h"
#include "payment/NRVUIElements/ZUDNetworkActivityView.h"
#include "payment/screens/KLVPaymentNavigationController.h"
#include "payment/screens/KLVViewController.h"
#include "payment/screens/ZUDWebBrowser.h"
#include "payment/webservice/NRVCashierWebService.h"

#include "platform/dispatch/MainQueue.h"
#include "platform/foundation/Bundle.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"

namespace payment {

namespace {
// The success alert follows the screen's dismissal.
constexpr auto successAlertDelay = platform::milliseconds(500);
} // namespace

void ZUDActivationCodeEntryViewController::viewDidLoad() {
    NRVNumericCodeEntryViewController::viewDidLoad();
    // The screen must already be owned by a shared_ptr when its view loads, because
    // shared_from_this() needs an owner. The cast crosses over to the delegate interface, which is
    // a separate base of this class.
    setDelegate(
        std::dynamic_pointer_cast<NRVNumericCodeEntryViewControllerDelegate>(shared_from_this()));
    view().setBackgroundColor(colorForStyle(2).value_or(platform::ui::Color::clear()));
}

unsigned ZUDActivationCodeEntryViewController::supportedInterfaceOrientations() const {
    return KLVDefaultSupportedInterfaceOrientations();
}

// Locking holds the delegate for the length of the call; when it is unset or already gone, f is
// not run.
template <class F> void ZUDActivationCodeEntryViewController::tellPresentationDelegate(F f) {
    if (auto d = presentationDelegate_.lock()) {
        f(*d);
    }
}

void ZUDActivationCodeEntryViewController::viewWillAppear(bool animated) {
    NRVNumericCodeEntryViewController::viewWillAppear(animated);
    tellPresentationDelegate(
        [&](auto& d) { d.activationCodeEntryViewControllerWillAppear(*this, animated); });
}

void ZUDActivationCodeEntryViewController::viewDidAppear(bool animated) {
    NRVNumericCodeEntryViewController::viewDidAppear(animated);
    tellPresentationDelegate(
        [&](auto& d) { d.activationCodeEntryViewControllerDidAppear(*this, animated); });
    reportToAnalytics(
        [](KLVAnalytics& a) { a.updateCurrentScreen(KLVAnalyticsScreenActivationCodeEntry); });
}

void ZUDActivationCodeEntryViewController::viewWillDisappear(bool animated) {
    NRVNumericCodeEntryViewController::viewWillDisappear(animated);
    tellPresentationDelegate(
        [&](auto& d) { d.activationCodeEntryViewControllerWillDisappear(*this, animated); });
}

void ZUDActivationCodeEntryViewController::viewDidDisappear(bool animated) {
    NRVNumericCodeEntryViewController::viewDidDisappear(animated);
    tellPresentationDelegate(
        [&](auto& d) { d.activationCodeEntryViewControllerDidDisappear(*this, animated); });
}

void ZUDActivationCodeEntryViewController::setHelpURL(const std::optional<platform::URL>& url) {
    // Two missing links count as equal. Checking has_value() first means that b is dereferenced
    // only when a has a value and so b has one too.
    auto same = [](const auto& a, const auto& b) {
        return a.has_value() == b.has_value() && (!a || a->absoluteString() == b->absoluteString());
    };
    // An answer that repeats the present link leaves the existing button in place instead of
    // building a new one.
    if (same(url, helpURL_)) {
        return;
    }
    helpURL_ = url;
    if (!url) {
        navigationItem().setRightBarButtonItem(nullptr);
        return;
    }
    navigationItem().setRightBarButtonItem(std::make_shared<platform::ui::BarButtonItem>(
        platform::Bundle::mainBundle().localizedString("BarButtonHelpTitle"),
        platform::ui::BarButtonItemStyle::Bordered,
        [this](platform::ui::BarButtonItem& item) { presentBrowserForHelpUrl(item.title()); }));
}

void ZUDActivationCodeEntryViewController::presentBrowserForHelpUrl(const std::string& title) {
    auto* nav = navigationController();
    if (!helpURL_ || !nav) {
        return;
    }
    auto browser = std::make_shared<ZUDWebBrowser>();
    browser->setTitle(title);
    browser->navigationItem().setTitle(title);
    browser->setURL(helpURL_);
    nav->pushViewController(browser, true);
}

void ZUDActivationCodeEntryViewController::configureForDetails(const KLVJSAccountDetails& details) {
    // Details without an activation clear the link, the hint and the title, so nothing from an
    // earlier configuration stays on screen.
    auto activation = details.activation();
    setHelpURL(activation ? activation->helpURL() : std::nullopt);
    setHintText(activation ? activation->message().value_or("") : "");
    navigationItem().setTitle(activation ? activation->title().value_or("") : "");
}

KLVPaymentNavigationController*
ZUDActivationCodeEntryViewController::paymentNavigationController() const {
    // Null both when there is no navigation controller and when it is of another type, so callers
    // must check.
    return dynamic_cast<KLVPaymentNavigationController*>(navigationController());
}

void ZUDActivationCodeEntryViewController::numericCodeEntryViewControllerUserCompletedEntryOfCode(
    NRVNumericCodeEntryViewController&, const std::string& code) {
    // The callback shares ownership of the overlay, which therefore lasts until the answer arrives
    // even if the screen has gone by then.
    auto overlay = std::make_shared<ZUDNetworkActivityView>();
    overlay->show();
    // Expires with the screen, whose alive_ is the strong reference. The callback must test it
    // before it touches any member.
    std::weak_ptr<bool> alive = alive_;
    auto& service = webService_ ? *webService_ : NRVCashierWebService::defaultService();
    service.submitActivationCode(
        code, [this, alive, overlay](std::shared_ptr<KLVJSAccountActivation> activation,
                                     const std::optional<platform::Error>& error) {
            // Comes before the alive check so that the overlay closes in either case. It ends as a
            // success only for an activated account, not for every answer without an error.
            overlay->dismissWithSuccess(!error && activation && activation->isActivated());
            if (!alive.expired()) {
                activationAnswered(activation, error);
            }
        });
}

void ZUDActivationCodeEntryViewController::activationAnswered(
    const std::shared_ptr<KLVJSAccountActivation>& activation,
    const std::optional<platform::Error>& error) {
    // Tested first, so an activation delivered together with an error is ignored.
    if (error) {
        showStandardAlertView(*error);
        resetAnimated(true);
        setEnabled(false);
        return;
    }
    if (activation && activation->isActivated()) {
        auto title = activation->title().value_or("");
        auto message = activation->message().value_or("");
        // The alert needs both texts; with either one empty the screen just closes. The closure
        // copies them because the screen may no longer exist when the delay is over.
        if (!title.empty() && !message.empty()) {
            platform::mainQueue().after(successAlertDelay, [title, message] {
                platform::ui::AlertView::create(
                    title, message, {}, platform::Bundle::mainBundle().localizedString("OK"))
                    ->show();
            });
        }
        dismiss(true);
        return;
    }
    resetAnimated(true);
    // An answer with neither error nor activation keeps the present hint, title and link and lets
    // the merchant try again.
    if (!activation) {
        presentKeyboardIfNeeded();
        return;
    }
    // A missing message or title keeps the text already shown. The link is different: it is passed
    // on even when missing, which removes the help button.
    if (auto message = activation->message()) {
        setHintText(*message);
    }
    if (auto title = activation->title()) {
        KLVIsPad() ? navigationItem().setTitle(*title) : setTitleLabelText(*title);
    }
    setHelpURL(activation->helpURL());
    // A locked activation gets no keyboard, since the entry no longer accepts a code.
    if (activation->isLocked()) {
        setEnabled(false);
    } else {
        presentKeyboardIfNeeded();
    }
}

} // namespace payment
