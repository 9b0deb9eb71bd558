#include "tools/sanitizer-canary/ScriptMessageLeak.h"

#include "platform/host/MainLoopDriver.h"
#include "platform/host/WebKitWebViewEngine.h"

#include <webkit/webkit.h>

#include <memory>

namespace canary {

namespace {

constexpr const char* handlerName = "canary";
constexpr const char* page = "<html><body><script>"
                             "window.webkit.messageHandlers.canary.postMessage("
                             "{sale: 'one', total: 12});"
                             "</script></body></html>";
constexpr unsigned pageTimeLimitSeconds = 120;

char* volatile leakedText = nullptr;

// The engine allocates the text for its caller, so its frames are on the allocation's stack.
__attribute__((noinline)) void leakMessageText(JSCValue* value) {
    leakedText = jsc_value_to_json(value, 0);
    leakedText = nullptr;
}

struct Run {
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    bool received = false;
};

// The report names this function: the allocator's unwinder passes over the engine, which keeps
// no frame pointers, and over the frame of the function that called into it.
__attribute__((noinline)) void scriptMessageReceived(WebKitUserContentManager*, JSCValue* value,
                                                     gpointer data) {
    auto* run = static_cast<Run*>(data);
    leakMessageText(value);
    run->received = true;
    g_main_loop_quit(run->loop);
}

gboolean giveUp(gpointer data) {
    g_main_loop_quit(static_cast<Run*>(data)->loop);
    return G_SOURCE_REMOVE;
}

// The app's own handler of the name, so that the engine registers it with the page.
class IgnoredMessages final : public platform::ScriptMessageHandler {
public:
    void userContentControllerDidReceiveScriptMessage(platform::UserContentController&,
                                                      const platform::ScriptMessage&) override {}
};

} // namespace

bool leakThroughScriptMessage() {
    gtk_init();
    platform::MainLoopDriver driver;
    auto ignored = std::make_shared<IgnoredMessages>();
    platform::WebViewConfiguration configuration;
    configuration.userContentController->addScriptMessageHandler(ignored, handlerName);
    Run run;
    {
        platform::WebKitWebViewEngine engine(configuration);
        GtkWidget* window = gtk_window_new();
        gtk_window_set_child(GTK_WINDOW(window), engine.widget());
        WebKitUserContentManager* manager =
            webkit_web_view_get_user_content_manager(WEBKIT_WEB_VIEW(engine.widget()));
        std::string signal = std::string("script-message-received::") + handlerName;
        gulong handler =
            g_signal_connect(manager, signal.c_str(), G_CALLBACK(scriptMessageReceived), &run);
        gtk_window_present(GTK_WINDOW(window));
        engine.loadHTMLString({page, std::nullopt});
        guint limit = g_timeout_add_seconds(pageTimeLimitSeconds, giveUp, &run);
        g_main_loop_run(run.loop);
        if (run.received) {
            g_source_remove(limit);
        }
        g_signal_handler_disconnect(manager, handler);
        gtk_window_set_child(GTK_WINDOW(window), nullptr);
        gtk_window_destroy(GTK_WINDOW(window));
    }
    g_main_loop_unref(run.loop);
    return run.received;
}

} // namespace canary
