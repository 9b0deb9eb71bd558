#pragma once

#include "platform/host/WebView.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// A web view without a page, for tests: it records what it is asked to load and run, and the
// test plays the page's part (navigations, finished documents, posted messages, failures).
class FakeWebView final : public WebView {
public:
    explicit FakeWebView(WebViewConfiguration configuration) : WebView(std::move(configuration)) {}

    // Makes the shared factory produce fake web views; `latest()` is the last one made.
    static void install();
    static std::shared_ptr<FakeWebView> latest();

    Navigation loadRequest(const URLRequest& request) override;
    Navigation loadHTMLString(const HTMLLoad& load) override;
    void evaluateJavaScript(const std::string& script, JavaScriptCompletion completion) override;

    // The page's side.
    // A navigation of any frame asks the delegate; the answer is returned.
    NavigationActionPolicy navigate(const std::string& url,
                                    NavigationType type = NavigationType::other);
    void startProvisional();
    // A document of the given frame has been parsed: the matching user scripts run.
    void finishDocument(bool mainFrame = true);
    void fail(const Error& error, bool provisional);
    // The process behind the page ended.
    void terminateWebContent(WebContentTermination reason);
    bool post(const std::string& name, const nlohmann::json& body);
    // The next evaluation fails with this error instead of succeeding.
    void failNextEvaluation(Error error) { nextEvaluationError_ = std::move(error); }
    // The page's answers to scripts (null for every script without one).
    using ScriptAnswers = std::function<nlohmann::json(const std::string& script)>;
    void setScriptAnswers(ScriptAnswers answers) { answers_ = std::move(answers); }

    const std::vector<URLRequest>& loadedRequests() const { return loaded_; }
    const std::vector<HTMLLoad>& loadedHTML() const { return loadedHTML_; }
    const std::vector<std::string>& evaluatedScripts() const { return evaluated_; }
    const std::vector<std::string>& injectedScripts() const { return injected_; }

private:
    Navigation current_;
    std::vector<URLRequest> loaded_;
    std::vector<HTMLLoad> loadedHTML_;
    std::vector<std::string> evaluated_;
    std::vector<std::string> injected_;
    std::optional<Error> nextEvaluationError_;
    ScriptAnswers answers_;
};

} // namespace platform
