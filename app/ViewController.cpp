/*
 * Runs the till page in a web view and answers what the page asks for. A load goes out from
 * loadTillPage; the navigation callbacks then keep pageShown_, the retry timer, the failure view
 * and paymentResults_ in step with whether a page is there. Page messages arrive by name in
 * routeScriptMessage, which checks size and type before passing them to printing, set-up, scanning
 * or payment. Answers travel the other way through callPageFunction, as JavaScript calls. loadView
 * has to run before viewDidLoad, which needs the web view and makes the retry timer before the
 * first load.
 */
#include "app/ViewController.h"

#include "app/JavaScriptStringLiteral.h"
#include "app/MerchantAlert.h"
#include "app/PageMessageLine.h"
#include "app/PageRequestRefusal.h"
#include "app/PrinterRequests.h"
#include "app/ScannerViewController.h"
#include "app/ScriptMessageNames.h"
#include "app/SearchPortViewController.h"
#include "app/TillPageView.h"
#include "app/escpos-printer/GenericPrinterRequests.h"
#include "platform/camera/SystemSoundPlayer.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/OutsideText.h"
#include "platform/foundation/StoreReviewController.h"
#include "platform/foundation/URLOpener.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/WebView.h"

#include <cctype>
#include <optional>

using platform::log;
using json = nlohmann::json;

namespace {

// The key, and so the fall-back value, of the till web service's host in the strings table.
constexpr const char* kTillHostKey = "till.example.com";
// Navigations to this host stay in the web view, as those to the till host do.
constexpr const char* kSocialNetworkHostKey = "socialNetworkHost";

// A host entry may carry a port ("127.0.0.1:8080") so that a page served on a loopback port
// counts as the till host; without a port the URL's host alone is compared.
bool hostMatches(const platform::URL& url, const std::string& host) {
    // An address such as "mailto:someone" has no host and so matches nothing; the test also keeps
    // the dereferences below valid.
    if (!url.host()) {
        return false;
    }
    if (*url.host() == host) {
        return true;
    }
    return url.port() >= 0 && *url.host() + ":" + std::to_string(url.port()) == host;
}

// Why the page's process ended, as the middle of a sentence.
std::string terminationCause(platform::WebContentTermination reason) {
    switch (reason) {
    case platform::WebContentTermination::exceededMemoryLimit:
        return "the page's process ran out of memory and was stopped";
    case platform::WebContentTermination::terminatedByApp:
        return "the page's process was stopped";
    case platform::WebContentTermination::crashed:
        // Leaves the switch for the return below, which also covers a value outside the listed
        // ones.
        break;
    }
    return "the page's process crashed";
}

// The cause as the cashier reads it on the failure view: a sentence of its own.
std::string causeSentence(std::string cause) {
    // front() needs a text that is not empty, which each text of terminationCause is. The cast is
    // there because toupper is undefined for a negative char.
    cause.front() = char(std::toupper(static_cast<unsigned char>(cause.front())));
    return cause + ".";
}

// The body when it is text; otherwise a refusal and none, so a page that sends the wrong type
// never reaches a request.
std::optional<std::string> textBody(const platform::ScriptMessage& message) {
    if (message.body.is_string()) {
        return message.body.get<std::string>();
    }
    // type_name gives the JSON type, so a body of 42 is refused with "its body is number, not
    // text".
    refusePageRequest(message.name,
                      std::string("its body is ") + message.body.type_name() + ", not text",
                      "The till page sent it in a form the till cannot read.");
    return std::nullopt;
}

// The body's size as the page sent it: text by its bytes, anything else as JSON text.
size_t bodySize(const nlohmann::json& body) {
    // The text abc counts 3 bytes, without quotes; the number 42 counts 2 and a null body 4, as
    // "null".
    return body.is_string() ? body.get_ref<const std::string&>().size() : body.dump().size();
}

// A body no till page needs is refused before any work is spent on it.
bool bodyFits(const platform::ScriptMessage& message) {
    size_t size = bodySize(message.body);
    // The limit itself still passes; the first size refused is one byte more.
    if (size <= ViewController::kLargestBody) {
        return true;
    }
    refusePageRequest(message.name,
                      "its body of " + std::to_string(size) + " bytes is above the limit of " +
                          std::to_string(ViewController::kLargestBody) + " bytes",
                      "The till page sent far more data than any request needs.");
    return false;
}

} // namespace

// The object must belong to a shared_ptr before self() is called, because shared_from_this throws
// when there is no owner.
std::shared_ptr<ViewController> ViewController::make() {
    return std::shared_ptr<ViewController>(new ViewController());
}

std::shared_ptr<ViewController> ViewController::self() {
    return std::static_pointer_cast<ViewController>(shared_from_this());
}

void ViewController::loadView() {
    platform::ui::ViewController::loadView();
    // Held weakly because the controller owns the web view, whose configuration holds the content
    // controller; a strong handler would close the circle and neither would be freed.
    std::weak_ptr<ScriptMessageHandler> handler = self();
    auto content = std::make_shared<platform::UserContentController>();
    platform::UserScript script{"redHeader()", platform::UserScript::InjectionTime::atDocumentEnd,
                                true};
    // A name has to be in this list and also have a branch in routeScriptMessage: without the
    // first no handler is registered for it, without the second its message is only logged.
    for (std::string_view name : kScriptMessageNames) {
        content->addScriptMessageHandler(handler, std::string(name));
    }
    content->addUserScript(script);
    platform::WebViewConfiguration configuration;
    configuration.userContentController = content;
    // Made last, from a configuration that already carries the handlers and the script, so the
    // first page loaded has both.
    webView_ = platform::WebView::make(configuration);
    setView(platform::ui::make<TillPageView>());
}

void ViewController::viewDidLoad() {
    platform::ui::ViewController::viewDidLoad();
    // Returning here leaves retry_ null, which is why the navigation callbacks test it before use.
    if (!webView_) {
        log("the till page cannot be shown: there is no web view");
        return;
    }
    webView_->setUIDelegate(std::weak_ptr<platform::UIDelegate>(self()));
    webView_->setNavigationDelegate(std::weak_ptr<platform::NavigationDelegate>(self()));
    // The first callback makes the next try, the second passes the countdown to the failure view,
    // if one is up. Both may capture this, as the controller owns the timer. It has to exist
    // before loadTillPage, or a failure of the first load would find no timer and show nothing.
    retry_ =
        std::make_unique<PageLoadRetry>([this] { loadTillPage(); },
                                        [this](int secondsLeft) {
                                            if (loadFailure_) {
                                                loadFailure_->setSecondsUntilRetry(secondsLeft);
                                            }
                                        });
    attachToPaymentBookkeeping();
    loadTillPage();
}

void ViewController::loadTillPage() {
    // The first load and the timer's later tries both pass here, so the address is put together
    // afresh for each.
    webView_->loadRequest(platform::URLRequest{pageAddress(), platform::seconds(60)});
}

// Callers must have checked retry_, which is used here without a test. One view serves a whole run
// of failures: it is made at the first, and later ones only replace its reason, until
// hideLoadFailure drops it.
void ViewController::showLoadFailure(PageLoadFailureView::Failure failure,
                                     const platform::Error& error) {
    if (!loadFailure_) {
        loadFailure_ = platform::ui::make<PageLoadFailureView>();
        loadFailure_->setRetryAction([this] { retry_->retryNow(); });
        view().addSubview(loadFailure_);
    }
    // An error without a description still gets a readable reason: domain "Net" and code -5 give
    // "Net error -5".
    std::string reason = !error.description.empty()
                             ? error.description
                             : error.domain + " error " + std::to_string(error.code);
    loadFailure_->setReason(failure, reason, pageAddress());
    // Told last, when the view is in place, so that the countdown has somewhere to appear.
    retry_->loadFailed();
}

// Does nothing when no failure is showing. Dropping the pointer as well makes the next failure
// build a new view and add it again.
void ViewController::hideLoadFailure() {
    if (loadFailure_) {
        loadFailure_->removeFromSuperview();
        loadFailure_.reset();
    }
}

std::string ViewController::tillHost() {
    return platform::Bundle::mainBundle().localizedString(kTillHostKey);
}

std::string ViewController::socialNetworkHost() {
    return platform::Bundle::mainBundle().localizedString(kSocialNetworkHostKey);
}

std::string ViewController::pageAddress() const {
    std::string scheme = platform::Bundle::mainBundle().localizedString("protocolHome");
    return scheme + "://" + tillHost() + "?mobile=iOsV" + declaredCodeVersion_;
}

void ViewController::webViewDidStartProvisionalNavigation(platform::WebView&,
                                                          const platform::Navigation&) {
    log("the till page is loading");
    // The page counts as gone for payment results from the start of a load. pageShown_ is left
    // alone, so that a load failing early can still tell that a page was there before.
    paymentResults_.pageGone();
}

void ViewController::webViewDidFinishNavigation(platform::WebView&, const platform::Navigation&) {
    log("the till page has loaded");
    pageShown_ = true;
    if (retry_) {
        retry_->loadSucceeded();
    }
    hideLoadFailure();
    paymentResults_.pageShown();
}

// The engine keeps the last picture of the page, which would look alive while nothing answers.
void ViewController::webViewWebContentProcessDidTerminate(platform::WebView&,
                                                          platform::WebContentTermination reason) {
    // Cleared so that a failure of the reload counts as having no page, and the failure view is
    // shown for it.
    pageShown_ = false;
    paymentResults_.pageGone();
    std::string cause = terminationCause(reason);
    // Without a timer no reload can be promised, so the end of the process is only logged.
    if (!retry_) {
        log("the till page stopped: " + cause);
        return;
    }
    // The cause is wrapped as an error so that it takes the same way as a failed load; its
    // sentence becomes the description, which showLoadFailure prefers to domain and code.
    showLoadFailure(PageLoadFailureView::Failure::stopped,
                    platform::Error("WebContentTermination", long(reason), causeSentence(cause)));
    // Logged after showLoadFailure, which has told the timer of the failure, so the seconds are
    // those of the coming try.
    log("the till page stopped: " + cause + "; it is loaded again in " +
        std::to_string(retry_->secondsLeft()) + " seconds");
}

void ViewController::webViewDidFailNavigation(platform::WebView&,
                                              const platform::Navigation& navigation,
                                              const platform::Error& error) {
    handleErrorWithError(error, navigation);
}

void ViewController::webViewDidFailProvisionalNavigation(platform::WebView&,
                                                         const platform::Navigation& navigation,
                                                         const platform::Error& error) {
    handleErrorWithError(error, navigation);
    // A load that never began to replace the shown page leaves that page in place.
    if (pageShown_) {
        // Takes back the pageGone made when this load started. A cancelled load gets here too,
        // since handleErrorWithError merely returns early for it.
        paymentResults_.pageShown();
    }
}

// Works in two steps: first the failure view, if no page is showing, then the address that failed,
// which may be opened outside the app. The second step needs the error to carry that address, and
// ends quietly when it is absent or cannot be parsed.
void ViewController::handleErrorWithError(const platform::Error& error,
                                          const platform::Navigation&) {
    // A cancelled load is no failure: it starts no retry and opens no browser.
    if (platform::isNavigationCancellation(error)) {
        log("a page load was cancelled (" + error.domain + " " + std::to_string(error.code) + ")");
        return;
    }
    log("a page did not load: " + platform::escapedForConsole(error.description) + " (" +
        error.domain + " " + std::to_string(error.code) + ")");
    // Until the till page has loaded there is nothing else to show: the reason and the next try
    // stand in its place. Later failures leave the page that is shown.
    if (!pageShown_ && retry_) {
        showLoadFailure(PageLoadFailureView::Failure::notLoaded, error);
    }
    auto failing = error.userInfo.find(platform::kErrorFailingURLStringKey);
    if (failing == error.userInfo.end()) {
        return;
    }
    auto url = platform::URL::fromString(failing->second);
    if (!url) {
        return;
    }
    // The till's own address is left to the retry and not opened in a browser outside the app.
    if (hostMatches(*url, tillHost())) {
        log("the till page did not load; it stays in the app");
        return;
    }
    if (platform::URLOpener::shared().openURL(*url)) {
        log("the address that did not load was handed to the desktop");
        return;
    }
    // The alert speaks of a missing web browser, so it is kept for web addresses; another scheme,
    // such as "tel", ends here without a message.
    if (url->scheme() == "http" || url->scheme() == "https") {
        showNoBrowserAlert(url->absoluteString());
    }
}

// Without a browser the link would look dead; the cashier learns where the page is instead.
void ViewController::showNoBrowserAlert(const std::string& address) {
    showMerchantAlert("No web browser", "There is no web browser on this computer to open " +
                                            address +
                                            ". Set one up, or open the address on another device.");
}

// Each path answers decisionHandler exactly once. The till and social network hosts load in place;
// another address is opened outside and cancelled here, so it does not replace the till page.
void ViewController::webViewDecidePolicyForNavigationAction(
    platform::WebView&, const platform::NavigationAction& action, DecisionHandler decisionHandler) {
    const auto& url = action.requestURL;
    if (url && (hostMatches(*url, tillHost()) || hostMatches(*url, socialNetworkHost()))) {
        decisionHandler(platform::NavigationActionPolicy::allow);
        return;
    }
    auto& opener = platform::URLOpener::shared();
    if (url && opener.canOpenURL(*url)) {
        opener.openURL(*url);
        decisionHandler(platform::NavigationActionPolicy::cancel);
        return;
    }
    // Reached without a URL or when nothing outside can open it. The web view tries for itself,
    // and a failure then comes back through handleErrorWithError.
    decisionHandler(platform::NavigationActionPolicy::allow);
}

void ViewController::userContentControllerDidReceiveScriptMessage(
    platform::UserContentController&, const platform::ScriptMessage& message) {
    routeScriptMessage(message);
}

void ViewController::routeScriptMessage(const platform::ScriptMessage& message) {
    // Taken before anything else, so that logging and the checks below use up part of the one
    // second. Only the two requests that print through genericPrinterRequests get it.
    platform::TimePoint deadline = platform::mainQueue().clock().now() + platform::seconds(1.0);
    log(pageMessageLine(message.name, message.body));
    // The message is logged before this check, so a refused one leaves its trace too.
    if (!bodyFits(message)) {
        return;
    }
    const std::string& name = message.name;
    if (name == "iOsmPopImagePrint") {
        if (auto text = textBody(message)) {
            mpopImagePrintWithImgData(*text);
        }
    } else if (name == "iOsmPopDisplay") {
        if (auto text = textBody(message)) {
            mpopDisplayWithTexte(*text);
        }
    } else if (name == "iOsmPopConnect") {
        // Requests that need no data skip textBody, so a body of another type does not stop them.
        mpopConnect();
    } else if (name == "iRateApp") {
        iRateApp();
    } else if (name == "iOsmPopCashBox") {
        mpopCashopen();
    } else if (name == "printImageKKMoon") {
        if (auto text = textBody(message)) {
            printImageKKMoon(*text, deadline);
        }
    } else if (name == "printHandler") {
        if (auto text = textBody(message)) {
            printHandler(*text, deadline);
        }
    } else if (name == "printSelect") {
        if (auto text = textBody(message)) {
            printSelect(*text);
        }
    } else if (name == "playSound") {
        playSound();
    } else if (name == "kelvopay") {
        if (auto text = textBody(message)) {
            kelvopay(*text);
        }
    } else if (name == "barcoderead") {
        barcoderead(message.body);
    }
}

void ViewController::mpopImagePrintWithImgData(const std::string& imgData) {
    PrinterRequests::mpopImagePrintWithImgData(imgData, [this] { mpopConnect(); });
}

void ViewController::mpopDisplayWithTexte(const std::string& text) {
    PrinterRequests::mpopDisplayWithTexte(text);
}

// Each request used to push one more set-up screen, each to be backed out of in turn.
void ViewController::mpopConnect() {
    auto* navigation = navigationController();
    if (!navigation) {
        return;
    }
    // The whole stack is searched, not only its top, since the set-up may lie under another
    // screen; popping to it removes whatever is above.
    for (const auto& screen : navigation->viewControllers()) {
        if (std::dynamic_pointer_cast<SearchPortViewController>(screen)) {
            log("the printer set-up is open already: it is brought forward");
            navigation->popToViewController(screen.get(), true);
            return;
        }
    }
    navigation->pushViewController(SearchPortViewController::make(), true);
}

void ViewController::mpopCashopen() {
    PrinterRequests::mpopCashopen([this] { mpopConnect(); });
}

void ViewController::iRateApp() {
    platform::StoreReviewController::requestReview();
}

void ViewController::playSound() {
    // The bundle's "Bleep" sound is looked up and deliberately not played.
    platform::Bundle::mainBundle().pathForResource("Bleep", "mp3");
}

GenericPrinterRequests& ViewController::genericPrinterRequests() {
    // Made at the first request and kept, so later requests share one object. An SDK set in
    // printerSDK_ before then is used instead of the default; one set afterwards has no effect
    // here.
    if (!genericPrinter_) {
        // The controller owns the object that holds this callback, so a strong pointer would keep
        // both alive for good. Once the controller is gone, calls to the page are dropped.
        std::weak_ptr<ViewController> weak = self();
        genericPrinter_ = GenericPrinterRequests::create(
            printerSDK_ ? printerSDK_ : PrinterSDK::defaultPrinterSDK(),
            [weak](const std::string& function, const std::vector<std::string>& args) {
                if (auto controller = weak.lock()) {
                    controller->callPageFunction(function, args);
                }
            },
            refusePageRequest);
    }
    return *genericPrinter_;
}

void ViewController::printImageKKMoon(const std::string& imgData, platform::TimePoint deadline) {
    genericPrinterRequests().printImageKKMoon(imgData, deadline);
}

void ViewController::printHandler(const std::string& text, platform::TimePoint deadline) {
    genericPrinterRequests().printHandler(text, deadline);
}

void ViewController::printSelect(const std::string& choice) {
    genericPrinterRequests().printSelect(choice);
}

void ViewController::barcoderead(const json&) {
    if (screenOverPage()) {
        refusePageRequest("barcoderead", "a screen is open over the page already", kScreenOverPage);
        return;
    }
    auto scanner = ScannerViewController::make();
    scanner->setDelegate(self());
    present(scanner, true);
}

// Walks up through the parents because a screen may have been presented by a container, such as
// the navigation controller, and not by this controller itself.
bool ViewController::screenOverPage() const {
    for (const platform::ui::ViewController* c = this; c; c = c->parentViewController()) {
        if (c->presentedViewController()) {
            return true;
        }
    }
    return false;
}

void ViewController::doneBarcodeWithSender(const std::string& code) {
    log("barcode " + platform::quotedForConsole(code) + " goes to the page");
    platform::systemSoundPlayer()->playSystemSound(platform::SystemSound::vibration);
    std::weak_ptr<ViewController> weak = self();
    // The page is told in a later turn of the main queue, after this call has returned. The code
    // is therefore captured by copy, and the controller weakly in case it has gone by then.
    platform::mainQueue().async([weak, code] {
        if (auto self = weak.lock()) {
            self->reportBarcode(code);
        }
    });
}

void ViewController::openCustomAppWithUrlScheme(const std::string& scheme,
                                                const std::string& additionalInfo) {
    auto url = platform::URL::fromString(scheme + additionalInfo);
    if (!url) {
        return;
    }
    auto& opener = platform::URLOpener::shared();
    if (opener.canOpenURL(*url)) {
        opener.openURL(*url);
    }
}

void ViewController::reportBarcode(const std::string& code) {
    callPageFunction("iosBarcode", {code});
}

// Goes to paymentResults_ and not straight to the page, because that object is told when the page
// comes and goes.
void ViewController::reportPaymentResult(const std::string& reference,
                                         std::function<void()> taken) {
    paymentResults_.add(reference, std::move(taken));
}

// Arguments are turned into JavaScript literals, but the function name goes into the statement as
// it stands, so it must be a plain name and not outside text. When given, ran gets false at once
// if there is no web view, and otherwise the result once the page has answered.
void ViewController::callPageFunction(const std::string& function,
                                      const std::vector<std::string>& args,
                                      std::function<void(bool)> ran) {
    if (!webView_) {
        if (ran) {
            ran(false);
        }
        return;
    }
    std::string statement = function + "(";
    // Empty for the first argument and a comma from then on: two arguments give f(a,b); and none
    // gives f();.
    const char* separator = "";
    for (const auto& arg : args) {
        statement += separator;
        statement += javaScriptStringLiteral(arg);
        separator = ",";
    }
    statement += ");";
    // The result comes later, so function and ran are captured by copy; the controller is not
    // captured and need not outlive the call.
    webView_->evaluateJavaScript(statement, [function, ran](platform::Result<json> result) {
        if (!result) {
            log("the page's " + function +
                " failed: " + platform::escapedForConsole(result.error().description));
        }
        if (ran) {
            ran(result.ok());
        }
    });
}
