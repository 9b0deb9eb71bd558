#pragma once

#include "platform/dispatch/Queue.h"
#include "platform/host/WebView.h"

#include <gtk/gtk.h>

#include <memory>

typedef struct _WebKitWebView WebKitWebView;

namespace platform {

// The web view backed by the desktop's web engine. Its widget goes into the host window; all
// its calls and signals belong to the GTK main thread, which drives the main queue.
class WebKitWebViewEngine final : public WebView {
public:
    explicit WebKitWebViewEngine(WebViewConfiguration configuration);
    ~WebKitWebViewEngine() override;

    // Makes the shared factory produce engines of this kind.
    static void install();

    GtkWidget* widget() const;

    Navigation loadRequest(const URLRequest& request) override;
    Navigation loadHTMLString(const HTMLLoad& load) override;
    void evaluateJavaScript(const std::string& script, JavaScriptCompletion completion) override;

private:
    struct Signals;

    void registerContent();
    void connectSignals();
    void loadChanged(int event);
    void loadFailed(int event, const char* failingUri, const GError* error);
    bool decidePolicy(void* decision, int type);
    void scriptMessage(const char* name, void* value);
    void requestTimedOut(uint64_t generation, const std::string& url);
    void webProcessTerminated(int reason);

    WebKitWebView* view_ = nullptr;
    Navigation current_;
    bool committed_ = false;
    bool failed_ = false;
    bool timedOut_ = false;
    // Which loadRequest call the engine's current load belongs to.
    uint64_t requestGeneration_ = 0;
    uint64_t startedGeneration_ = 0;
    TimerId timeoutTimer_ = 0;
};

} // namespace platform
