#pragma once

#include "app/BarCodeInterface.h"
#include "app/PageLoadFailureView.h"
#include "app/PageLoadRetry.h"
#include "app/PagePaymentResults.h"
#include "platform/dispatch/Clock.h"
#include "platform/foundation/Error.h"
#include "platform/host/WebView.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class GenericPrinterRequests;
class PaymentBookkeeping;
class PrinterSDK;
namespace payment {
class KLVCheckoutResult;
}

// The app's main screen: the web till page in a web view, and the bridge between the page and
// the devices. Its view marks where the web view sits in the window. Every operation runs on the
// main thread.
class ViewController : public platform::ui::ViewController,
                       public platform::NavigationDelegate,
                       public platform::UIDelegate,
                       public platform::ScriptMessageHandler,
                       public BarCodeInterface {
public:
    static std::shared_ptr<ViewController> make();

    // The largest message body the bridge takes: well above the tallest receipt picture a page
    // sends as a data URL, far below what would stall the window to read.
    static constexpr size_t kLargestBody = 8 * 1024 * 1024;

    const std::string& declaredCodeVersion() const { return declaredCodeVersion_; }
    const std::shared_ptr<platform::WebView>& webView() const { return webView_; }
    void setWebView(std::shared_ptr<platform::WebView> webView) { webView_ = std::move(webView); }
    bool initiZettleDone() const { return initiZettleDone_; }
    void setInitiZettleDone(bool done) { initiZettleDone_ = done; }

    // Builds the web view with its user script and the twelve message handlers.
    void loadView() override;
    // Sets the delegates and asks for the till page.
    void viewDidLoad() override;
    // The message that stands in place of a till page that could not be loaded; none while the
    // page shows or loads for the first time.
    PageLoadFailureView* pageLoadFailureView() const { return loadFailure_.get(); }

    // "<protocolHome>://<till host>?mobile=iOsV<declaredCodeVersion>".
    std::string pageAddress() const;
    // The till host: the strings table's entry for the host key, or the key itself.
    static std::string tillHost();
    static std::string socialNetworkHost();

    // Navigation delegate.
    void webViewDidStartProvisionalNavigation(platform::WebView&,
                                              const platform::Navigation&) override;
    void webViewDidFinishNavigation(platform::WebView&, const platform::Navigation&) override;
    void webViewDidFailNavigation(platform::WebView&, const platform::Navigation& navigation,
                                  const platform::Error& error) override;
    void webViewDidFailProvisionalNavigation(platform::WebView&,
                                             const platform::Navigation& navigation,
                                             const platform::Error& error) override;
    // The page's process ended: said like a failed load, and loaded again the same way.
    void webViewWebContentProcessDidTerminate(platform::WebView&,
                                              platform::WebContentTermination reason) override;
    void webViewDecidePolicyForNavigationAction(platform::WebView&,
                                                const platform::NavigationAction& action,
                                                DecisionHandler decisionHandler) override;
    void handleErrorWithError(const platform::Error& error, const platform::Navigation& navigation);
    void showNoBrowserAlert(const std::string& address);

    // Script messages.
    void
    userContentControllerDidReceiveScriptMessage(platform::UserContentController&,
                                                 const platform::ScriptMessage& message) override;
    void routeScriptMessage(const platform::ScriptMessage& message);

    // The requests behind the messages. Text bodies arrive only when the page sent text; the
    // generic-printer requests carry the deadline taken when the message arrived (1.0 s later).
    virtual void mpopImagePrintWithImgData(const std::string& imgData);
    virtual void mpopDisplayWithTexte(const std::string& text);
    virtual void mpopConnect();
    virtual void mpopCashopen();
    virtual void iRateApp();
    virtual void playSound();
    virtual void printImageKKMoon(const std::string& imgData, platform::TimePoint deadline);
    virtual void printHandler(const std::string& text, platform::TimePoint deadline);
    virtual void printSelect(const std::string& choice);
    virtual void kelvopay(const std::string& body);
    virtual void barcoderead(const nlohmann::json& body);
    // Opens "<scheme><additionalInfo>" with the desktop when some handler claims it.
    void openCustomAppWithUrlScheme(const std::string& scheme, const std::string& additionalInfo);

    // The camera scanner's read: a vibration, then the code to the page.
    void doneBarcodeWithSender(const std::string& code) override;

    // The card payment behind "kelvopay": the amount text (digits) and the page's reference.
    // Starts nothing without a logged-in merchant with a currency, or for a zero amount.
    void startCardCheckout(const std::string& amountText, const std::string& reference);

    // Call-backs into the page; each argument is written as an escaped string literal.
    void reportBarcode(const std::string& code);
    // Kept until a shown page has run it: a page that went away meanwhile gets it once back.
    // `taken` runs once it has.
    void reportPaymentResult(const std::string& reference, std::function<void()> taken = {});
    // Payment results not yet taken by the page.
    size_t keptPaymentResults() const { return paymentResults_.kept(); }
    // Evaluates "function('arg1','arg2',...);" in the page; an error reaches the console only.
    // `ran` learns whether the page ran it.
    void callPageFunction(const std::string& function, const std::vector<std::string>& args,
                          std::function<void(bool)> ran = {});

    // The generic ESC/POS printer's requests (made on first use, with the shared printer kit);
    // they keep the printers found and whether one was connected.
    GenericPrinterRequests& genericPrinterRequests();
    // The printer kit those requests use; the shared kit unless set before their first use.
    void setPrinterSDK(std::shared_ptr<PrinterSDK> sdk) { printerSDK_ = std::move(sdk); }

protected:
    ViewController() = default;

private:
    // The cashier's reason when a request needs the screen another one holds.
    static constexpr const char* kScreenOverPage =
        "Another screen is open over the till page: finish or close it first.";

    std::shared_ptr<ViewController> self();
    // Whether a screen (the scanner, the login, a payment) is presented over the page: a second
    // one cannot be, and its request would come to nothing.
    bool screenOverPage() const;
    // The completions of the payment package; the view controller may be gone by then.
    static void handleLoginResult(const std::optional<platform::Error>& error,
                                  const std::weak_ptr<ViewController>& weak,
                                  const std::string& amountText, const std::string& reference);
    static void handleCheckoutResult(const std::shared_ptr<payment::KLVCheckoutResult>& result,
                                     const std::optional<platform::Error>& error,
                                     const std::string& reference,
                                     const std::weak_ptr<PaymentBookkeeping>& bookkeeping,
                                     std::optional<uint64_t> id);
    // Approved payments come to the page through the bookkeeping, from this run or an earlier.
    void attachToPaymentBookkeeping();
    void loadTillPage();
    // Lays the message over the page and starts the countdown to the next try.
    void showLoadFailure(PageLoadFailureView::Failure failure, const platform::Error& error);
    void hideLoadFailure();

    const std::string declaredCodeVersion_ = "4";
    std::shared_ptr<platform::WebView> webView_;
    std::shared_ptr<GenericPrinterRequests> genericPrinter_;
    std::shared_ptr<PrinterSDK> printerSDK_;
    bool initiZettleDone_ = false;
    // Whether the till page has finished loading since the app asked for it.
    bool pageShown_ = false;
    std::shared_ptr<PageLoadFailureView> loadFailure_;
    std::unique_ptr<PageLoadRetry> retry_;
    PagePaymentResults paymentResults_{
        [this](const std::string& reference, std::function<void(bool)> taken) {
            callPageFunction("iOsKelvoPaymentResult", {reference}, std::move(taken));
        }};
};
