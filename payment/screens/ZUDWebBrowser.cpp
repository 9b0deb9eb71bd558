/*
 * Shows a web page and decides what becomes of each navigation it asks for. The engine reports to
 * the nested Delegate, which forwards to the browser: starts and finishes move a counter behind
 * the spinner, failures raise an alert, and decidePolicy either allows a load or cancels it,
 * handing suitable addresses to the desktop. loadView has to run before viewDidLoad, which uses
 * the views it makes, and setURL before viewDidLoad, the one place where that address is loaded.
 * The sheet's actions work on current_, set by the first load and by later allowed ones.
 */
#include "payment/screens/ZUDWebBrowser.h"

#include "payment/NRVUIElements/KLVSharedResources.h"
#include "payment/screens/KLVPaymentNavigationController.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/OutsideText.h"
#include "platform/foundation/URLOpener.h"
#include "platform/net/HttpsClient.h"
#include "platform/ui/AlertView.h"

namespace payment {

using platform::NavigationActionPolicy;

namespace {

std::string packageText(const char* key) {
    return KLVSharedLocalizedString(std::string(key));
}

bool leavesForTheDesktop(const std::string& scheme) {
    return scheme == "http" || scheme == "https";
}

// Answers the merchant's choice in the "tel" question.
class CallQuestion final : public platform::ui::AlertViewDelegate {
public:
    explicit CallQuestion(platform::URL url) : url_(std::move(url)) {}
    void alertViewDidDismissWithButtonIndex(platform::ui::AlertView& alert, long index) override {
        // The question has one button besides cancel, so any other index means the merchant agreed
        // to the call.
        if (index != alert.cancelButtonIndex()) {
            platform::URLOpener::shared().openURL(url_);
        }
    }

private:
    // Held by value, because the navigation that raised the question has been answered by the time
    // a button is pressed.
    platform::URL url_;
};

} // namespace

class ZUDWebBrowser::Delegate final : public platform::NavigationDelegate {
public:
    explicit Delegate(ZUDWebBrowser& browser) : browser_(browser) {}
    void webViewDidStartProvisionalNavigation(platform::WebView&,
                                              const platform::Navigation&) override {
        browser_.didStartLoad();
    }
    void webViewDidFinishNavigation(platform::WebView&, const platform::Navigation&) override {
        browser_.didFinishLoad();
    }
    void webViewDidFailNavigation(platform::WebView&, const platform::Navigation&,
                                  const platform::Error& error) override {
        browser_.didFailLoad(error);
    }
    void webViewDidFailProvisionalNavigation(platform::WebView&, const platform::Navigation&,
                                             const platform::Error& error) override {
        browser_.didFailLoad(error);
    }
    void webViewDecidePolicyForNavigationAction(platform::WebView&,
                                                const platform::NavigationAction& action,
                                                DecisionHandler decide) override {
        browser_.decidePolicy(action, decide);
    }

    // The question's delegate lives as long as the browser's last question.
    std::shared_ptr<CallQuestion> question;

private:
    ZUDWebBrowser& browser_;
};

ZUDWebBrowser::ZUDWebBrowser() : delegate_(std::make_shared<Delegate>(*this)) {}

ZUDWebBrowser::~ZUDWebBrowser() {
    // The engine is shared and may outlive the browser, while the delegate holds a plain reference
    // to it; unhooking keeps a late event from reaching a destroyed browser. There is no engine if
    // the view never loaded or none could be made.
    if (engine_) {
        engine_->setNavigationDelegate({});
    }
}

void ZUDWebBrowser::loadView() {
    KLVViewController::loadView();
    area_ = std::make_shared<platform::ui::WebView>();
    activity_ = std::make_shared<platform::ui::ActivityIndicator>(
        platform::ui::ActivityIndicatorStyle::Gray);
    view().addSubview(area_);
    view().addSubview(activity_);
}

void ZUDWebBrowser::viewDidLoad() {
    activeRequests_ = 0;
    activity_->setHidesWhenStopped(true);
    engine_ = platform::WebView::make({});
    // Without an engine the screen stays empty; webView() dereferences the pointer and may be
    // called only once there is one.
    if (!engine_) {
        return;
    }
    // Set before the first request, so that its policy question and its start are not missed.
    engine_->setNavigationDelegate(delegate_);
    area_->setPage(engine_);
    if (url_) {
        current_ = url_->absoluteString();
        engine_->loadRequest({url_->absoluteString()});
    }
}

void ZUDWebBrowser::viewDidLayoutSubviews() {
    area_->setFrame(view().bounds());
    auto size = view().bounds().size;
    // Centres the 20 by 20 spinner: in a view of 320 by 480 its corner is at 150, 230.
    activity_->setFrame({{size.width / 2 - 10, size.height / 2 - 10}, {20, 20}});
}

void ZUDWebBrowser::dismissBrowser() {
    dismiss(true);
}

KLVPaymentNavigationController* ZUDWebBrowser::paymentNavigationController() const {
    return dynamic_cast<KLVPaymentNavigationController*>(navigationController());
}

// Every path answers decide exactly once, and the order of the checks matters: mailto and tel come
// before the navigation type, so they are handed on even when the page opens them by itself.
void ZUDWebBrowser::decidePolicy(const platform::NavigationAction& action,
                                 const platform::NavigationDelegate::DecisionHandler& decide) {
    const auto& url = action.requestURL;
    // A request without an address gets an empty scheme, which passes the first two checks and
    // makes their dereference of url valid.
    std::string scheme = url ? url->scheme() : "";
    if (scheme == "mailto") {
        openMailLink(*url);
        decide(NavigationActionPolicy::cancel);
        return;
    }
    if (scheme == "tel") {
        askBeforeCalling(*url);
        decide(NavigationActionPolicy::cancel);
        return;
    }
    if (action.navigationType == platform::NavigationType::other) {
        current_ = action.requestURLString;
        decide(NavigationActionPolicy::allow);
        return;
    }
    if (url && leavesForTheDesktop(scheme)) {
        platform::URLOpener::shared().openURL(*url);
    } else {
        // The scheme is text from the page, so it is quoted before it goes to the console.
        platform::log("browser: a link of the scheme " + platform::quotedForConsole(scheme) +
                      " is not followed");
    }
    decide(NavigationActionPolicy::cancel);
}

void ZUDWebBrowser::openMailLink(const platform::URL& url) {
    auto& opener = platform::URLOpener::shared();
    // With no mail handler the merchant is told to set one up, whereas an unavailable telephone
    // handler ends the tel case silently.
    if (opener.canOpenURL(url)) {
        opener.openURL(url);
        return;
    }
    platform::ui::AlertView::create(packageText("AlertConfigureEmailTitle"),
                                    packageText("AlertConfigureEmailMessage"), {},
                                    packageText("OK"))
        ->show();
}

void ZUDWebBrowser::askBeforeCalling(const platform::URL& url) {
    auto probe = platform::URL::fromString(telephoneProbe);
    if (!probe || !platform::URLOpener::shared().canOpenURL(*probe)) {
        return;
    }
    delegate_->question = std::make_shared<CallQuestion>(url);
    // Drops "tel:", so "tel:123" is shown as "123"; decidePolicy has already matched the scheme.
    std::string number = url.absoluteString().substr(4);
    platform::ui::AlertView::create(packageText("ZUDWebBrowserCallTitle"), number,
                                    delegate_->question, packageText("ZUDWebBrowserCallCancel"),
                                    {packageText("ZUDWebBrowserCallConfirm")})
        ->show();
}

void ZUDWebBrowser::didStartLoad() {
    // Loads can overlap: after two starts and one finish the count is 1 and the spinner keeps
    // turning.
    ++activeRequests_;
    activity_->startAnimating();
}

void ZUDWebBrowser::didFinishLoad() {
    // The count is unsigned; a finish without a counted start would otherwise wrap it round to a
    // huge number.
    if (activeRequests_ > 0) {
        --activeRequests_;
    }
    if (activeRequests_ == 0) {
        activity_->stopAnimating();
    }
}

void ZUDWebBrowser::didFailLoad(const platform::Error& error) {
    // A load given up on purpose is no fault to show the merchant.
    if (error.code == platform::kURLErrorCancelled || platform::isNavigationCancellation(error)) {
        return;
    }
    activity_->stopAnimating();
    platform::ui::AlertView::create(
        platform::Bundle::mainBundle().localizedString("ZUDSignupWebViewErrorAlertViewTitle"),
        error.description, {}, std::string("OK"))
        ->show();
}

// Index 0 opens the current page in the desktop and 1 mails its address. Cancel is tested first,
// so it wins whatever its index is, and other indexes do nothing.
void ZUDWebBrowser::actionSheetDidDismissWithButtonIndex(long index, long cancelButtonIndex) {
    if (index == cancelButtonIndex) {
        return;
    }
    if (index == 0) {
        auto url = current_ ? platform::URL::fromString(*current_) : std::nullopt;
        // Only web addresses are opened from here, the same limit that decidePolicy sets for
        // followed links.
        if (url && leavesForTheDesktop(url->scheme())) {
            platform::URLOpener::shared().openURL(*url);
        }
    } else if (index == 1) {
        shareCurrentURL();
    }
}

void ZUDWebBrowser::shareCurrentURL() {
    auto& opener = platform::URLOpener::shared();
    auto probe = platform::URL::fromString("mailto:");
    if (!probe || !opener.canOpenURL(*probe)) {
        return;
    }
    // A title of "Help" gives "mailto:?subject=Help&body=" and then the encoded body; without a
    // title the body follows the question mark directly. The encoding keeps an ampersand or line
    // break in the title or address from breaking up the fields.
    std::string mail = "mailto:?";
    if (!title_.empty()) {
        mail += "subject=" + platform::HttpsClient::percentEncode(title_) + "&";
    }
    std::string body = current_ ? "\n\n" + *current_ + "\n\n\n" : "";
    mail += "body=" + platform::HttpsClient::percentEncode(body);
    if (auto url = platform::URL::fromString(mail)) {
        opener.openURL(*url);
    }
}

} // namespace payment
