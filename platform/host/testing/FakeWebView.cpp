/*
 * Plays a web view by recording what the host asks and calling back as a page would. Loads and
 * scripts are appended to lists a test can read, while the page-side methods call the navigation
 * delegate or the script message controller directly, on the caller's stack. Script answers go
 * through the main queue instead, so a test has to run that queue to see them. Both loads and
 * provisional starts renumber one current navigation, which later finish and failure callbacks
 * carry.
 */
#include "platform/host/testing/FakeWebView.h"

#include "platform/dispatch/MainQueue.h"

namespace platform {

namespace {
// Weak, so that remembering the newest view does not keep it alive: once its owners let go,
// latest() returns null.
std::weak_ptr<FakeWebView> latestMade;
} // namespace

void FakeWebView::install() {
    WebView::setFactory([](const WebViewConfiguration& configuration) {
        auto view = std::make_shared<FakeWebView>(configuration);
        latestMade = view;
        return std::static_pointer_cast<WebView>(view);
    });
}

std::shared_ptr<FakeWebView> FakeWebView::latest() {
    return latestMade.lock();
}

Navigation FakeWebView::loadRequest(const URLRequest& request) {
    loaded_.push_back(request);
    current_ = Navigation{current_.id + 1};
    return current_;
}

Navigation FakeWebView::loadHTMLString(const HTMLLoad& load) {
    loadedHTML_.push_back(load);
    current_ = Navigation{current_.id + 1};
    return current_;
}

void FakeWebView::evaluateJavaScript(const std::string& script, JavaScriptCompletion completion) {
    evaluated_.push_back(script);
    // Taken and cleared at the call, not when the completion runs: with two scripts queued, the
    // error belongs to the first and the second succeeds.
    std::optional<Error> error = std::exchange(nextEvaluationError_, std::nullopt);
    // The answer function runs at once, before this method returns, and also when an error is
    // about to be reported in place of its result.
    nlohmann::json answer = answers_ ? answers_(script) : nlohmann::json();
    // Captures values and not the view, so the completion can still run after the view is gone.
    mainQueue().async([completion = std::move(completion), error, answer] {
        if (!completion) {
            return;
        }
        if (error) {
            completion(*error);
        } else {
            completion(answer);
        }
    });
}

NavigationActionPolicy FakeWebView::navigate(const std::string& url, NavigationType type) {
    NavigationAction action{url, URL::fromString(url), type};
    auto delegate = navigationDelegate();
    if (!delegate) {
        return NavigationActionPolicy::allow;
    }
    // The handler writes into this stack frame, so the delegate has to decide before its method
    // returns. A delegate that has not decided by then counts as allowing.
    std::optional<NavigationActionPolicy> decision;
    delegate->webViewDecidePolicyForNavigationAction(
        *this, action, [&decision](NavigationActionPolicy p) { decision = p; });
    return decision.value_or(NavigationActionPolicy::allow);
}

void FakeWebView::startProvisional() {
    // Takes a new id even after a load: if loadRequest() returned id 5, the callbacks from here on
    // carry 6.
    current_ = Navigation{current_.id + 1};
    if (auto delegate = navigationDelegate()) {
        delegate->webViewDidStartProvisionalNavigation(*this, current_);
    }
}

void FakeWebView::finishDocument(bool mainFrame) {
    // Only the source is recorded; nothing is executed. A subframe gets just the scripts not
    // limited to the main frame, and its end is not reported to the delegate. The recording comes
    // first, so a delegate told of the finish already finds the scripts in the list.
    for (const auto& script : configuration().userContentController->userScripts()) {
        if (script.injectionTime == UserScript::InjectionTime::atDocumentEnd &&
            (mainFrame || !script.forMainFrameOnly)) {
            injected_.push_back(script.source);
        }
    }
    if (mainFrame) {
        if (auto delegate = navigationDelegate()) {
            delegate->webViewDidFinishNavigation(*this, current_);
        }
    }
}

void FakeWebView::fail(const Error& error, bool provisional) {
    auto delegate = navigationDelegate();
    if (!delegate) {
        return;
    }
    if (provisional) {
        delegate->webViewDidFailProvisionalNavigation(*this, current_, error);
    } else {
        delegate->webViewDidFailNavigation(*this, current_, error);
    }
}

void FakeWebView::terminateWebContent(WebContentTermination reason) {
    if (auto delegate = navigationDelegate()) {
        delegate->webViewWebContentProcessDidTerminate(*this, reason);
    }
}

bool FakeWebView::post(const std::string& name, const nlohmann::json& body) {
    return configuration().userContentController->deliver(ScriptMessage{name, body});
}

} // namespace platform
