#pragma once

#include "platform/dispatch/Clock.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Result.h"
#include "platform/foundation/URL.h"
#include "platform/host/UserContentController.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {

// Error identities that web view users test for.
inline constexpr const char* kWebKitErrorDomain = "WebKitErrorDomain";
inline constexpr long kWebKitErrorFrameLoadInterruptedByPolicyChange = 102;
inline constexpr const char* kURLErrorDomain = "NSURLErrorDomain";
inline constexpr long kURLErrorCancelled = -999;
inline constexpr long kURLErrorTimedOut = -1001;
// The userInfo key under which a failed load names its address.
inline constexpr const char* kErrorFailingURLStringKey = "NSErrorFailingURLStringKey";

// True for loads that stopped because a policy decision or a newer load replaced them rather
// than because anything went wrong.
bool isNavigationCancellation(const Error& error);

struct URLRequest {
    std::string url;
    Duration timeoutInterval = seconds(60);
};

// One load of the web view, from its start to its finish or failure.
struct Navigation {
    uint64_t id = 0;
};

enum class NavigationActionPolicy { cancel, allow };

// What started a navigation, numbered as callers store and compare them.
enum class NavigationType {
    linkClicked = 0,
    formSubmitted = 1,
    backForward = 2,
    reload = 3,
    formResubmitted = 4,
    // Loads the page or the program starts by itself: the first load, redirects, frames.
    other = 5,
};

struct NavigationAction {
    // The request's address as text, and parsed when it forms a URL.
    std::string requestURLString;
    std::optional<URL> requestURL;
    NavigationType navigationType = NavigationType::other;
};

struct WebViewConfiguration {
    std::shared_ptr<UserContentController> userContentController =
        std::make_shared<UserContentController>();
    // Off for pages that must only be shown, such as texts given as HTML.
    bool javaScriptEnabled = true;
};

// A page given as HTML text, as the web view last loaded it.
struct HTMLLoad {
    std::string html;
    std::optional<std::string> baseURL;
};

// Why the process that runs a web view's page ended without being asked to; the view then
// shows what it last painted and answers nothing until a page is loaded again.
enum class WebContentTermination { crashed, exceededMemoryLimit, terminatedByApp };

class WebView;

// Loads and policy decisions of a web view; every call comes on the main thread.
class NavigationDelegate {
public:
    using DecisionHandler = std::function<void(NavigationActionPolicy)>;

    virtual ~NavigationDelegate() = default;
    virtual void webViewDidStartProvisionalNavigation(WebView&, const Navigation&) {}
    virtual void webViewDidFinishNavigation(WebView&, const Navigation&) {}
    virtual void webViewDidFailNavigation(WebView&, const Navigation&, const Error&) {}
    virtual void webViewDidFailProvisionalNavigation(WebView&, const Navigation&, const Error&) {}
    virtual void webViewWebContentProcessDidTerminate(WebView&, WebContentTermination) {}
    // The handler must be called once; the engine allows the action if it never is.
    virtual void webViewDecidePolicyForNavigationAction(WebView&, const NavigationAction&,
                                                        DecisionHandler decisionHandler) {
        decisionHandler(NavigationActionPolicy::allow);
    }
};

// Page alerts, prompts and new windows; without overrides the engine's own behaviour applies.
class UIDelegate {
public:
    virtual ~UIDelegate() = default;
};

// A web page view. The engine behind it is the desktop's web engine in the app and a scripted
// double in tests; both are made through the shared factory.
class WebView {
public:
    using Factory = std::function<std::shared_ptr<WebView>(const WebViewConfiguration&)>;
    using JavaScriptCompletion = std::function<void(Result<nlohmann::json>)>;

    explicit WebView(WebViewConfiguration configuration)
        : configuration_(std::move(configuration)) {}
    virtual ~WebView() = default;
    WebView(const WebView&) = delete;
    WebView& operator=(const WebView&) = delete;

    static std::shared_ptr<WebView> make(const WebViewConfiguration& configuration);
    static void setFactory(Factory factory);

    const WebViewConfiguration& configuration() const { return configuration_; }
    void setNavigationDelegate(std::weak_ptr<NavigationDelegate> d) { navigation_ = std::move(d); }
    std::shared_ptr<NavigationDelegate> navigationDelegate() const { return navigation_.lock(); }
    void setUIDelegate(std::weak_ptr<UIDelegate> d) { ui_ = std::move(d); }
    std::shared_ptr<UIDelegate> uiDelegate() const { return ui_.lock(); }

    virtual Navigation loadRequest(const URLRequest& request) = 0;
    // Shows `html`; links resolve against `baseURL` (none: the page has no address of its own).
    virtual Navigation loadHTMLString(const HTMLLoad& load) = 0;
    // Runs the script in the page's main frame; the completion gets its result as JSON (null
    // for values JSON cannot hold) or the error, on the main queue.
    virtual void evaluateJavaScript(const std::string& script, JavaScriptCompletion completion) = 0;

private:
    WebViewConfiguration configuration_;
    std::weak_ptr<NavigationDelegate> navigation_;
    std::weak_ptr<UIDelegate> ui_;
};

} // namespace platform
