#pragma once

#include "payment/screens/KLVPaymentNavigationSubViewController.h"
#include "payment/screens/KLVViewController.h"

#include "platform/foundation/URL.h"
#include "platform/host/WebView.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/WebView.h"

#include <atomic>
#include <memory>
#include <optional>

namespace payment {

// One web page inside the package (the activation help): it loads the page it is given, shows
// a spinner while loads run, keeps only the loads the page makes by itself and hands the links
// the user follows to the desktop. Only http, https, mailto and tel leave it: "mailto" goes to
// the desktop's mail handler, "tel" to its telephone handler after the merchant agrees; any
// other scheme is refused.
class ZUDWebBrowser : public KLVViewController,
                      public KLVPaymentNavigationSubViewControllerProtocol {
public:
    // The probe whose handler tells that the desktop can place calls.
    static constexpr const char* telephoneProbe = "tel:+111";

    ZUDWebBrowser();
    ~ZUDWebBrowser() override;

    const std::optional<platform::URL>& url() const { return url_; }
    void setURL(std::optional<platform::URL> url) { url_ = std::move(url); }
    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    bool shouldZoomOutInDidFinishLoading() const { return zoomOut_; }
    void setShouldZoomOutInDidFinishLoading(bool zoom) { zoomOut_ = zoom; }

    platform::WebView& webView() { return *engine_; }
    platform::ui::WebView& webViewArea() { return *area_; }
    platform::ui::ActivityIndicator& activity() { return *activity_; }
    unsigned activeRequests() const { return activeRequests_; }
    // The address of the page shown now, when there is one.
    const std::optional<std::string>& currentURL() const { return current_; }

    void loadView() override;
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    void dismissBrowser();
    void actionSheetDidDismissWithButtonIndex(long index, long cancelButtonIndex);
    void shareCurrentURL();

    KLVPaymentNavigationController* paymentNavigationController() const override;
    std::optional<bool> paymentNavigationControllerShouldHideTransactionSummary(
        KLVPaymentNavigationController&) override {
        return true;
    }

    void decidePolicy(const platform::NavigationAction& action,
                      const platform::NavigationDelegate::DecisionHandler& decide);
    void didStartLoad();
    void didFinishLoad();
    void didFailLoad(const platform::Error& error);

private:
    class Delegate;
    void openMailLink(const platform::URL& url);
    void askBeforeCalling(const platform::URL& url);

    std::optional<platform::URL> url_;
    std::string title_;
    std::atomic<bool> zoomOut_{false};
    unsigned activeRequests_ = 0;
    std::optional<std::string> current_;
    std::shared_ptr<Delegate> delegate_;
    std::shared_ptr<platform::WebView> engine_;
    std::shared_ptr<platform::ui::WebView> area_;
    std::shared_ptr<platform::ui::ActivityIndicator> activity_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace payment
