/*
 * Adapts a WebKitGTK view to the WebView interface. GObject signals enter through the static
 * functions of Signals, which cast the user data back; the engine turns load events, errors and
 * policy questions into delegate calls, and posted script values into JSON for the content
 * controller. loadRequest, loadChanged, loadFailed and requestTimedOut share the load flags, the
 * time-out timer and two generation counters, which together decide who reports a failure. The
 * delegate is held weakly and looked up for each event, so events without one are dropped or left
 * to WebKit.
 */
#include "platform/host/WebKitWebViewEngine.h"

#include "platform/dispatch/MainQueue.h"
#include "platform/foundation/LeakCheckPause.h"
#include "platform/foundation/Log.h"

#include <webkit/webkit.h>

namespace platform {

using json = nlohmann::json;

namespace {

// Missing, undefined and null values, values WebKit cannot serialise and text that does not parse
// all become JSON null. The parser runs with exceptions off and reports bad text as a discarded
// value; an exception would have to unwind through the C callbacks that lead here.
json jsonOf(JSCValue* value) {
    if (!value || jsc_value_is_undefined(value) || jsc_value_is_null(value)) {
        return json();
    }
    char* text = jsc_value_to_json(value, 0);
    if (!text) {
        return json();
    }
    json parsed = json::parse(text, nullptr, false);
    g_free(text);
    return parsed.is_discarded() ? json() : parsed;
}

// WebKit's policy interruption and cancelled network load are mapped to the two identities that
// isNavigationCancellation recognises; other errors keep their GLib domain name and code. The
// description and address are filled in last because each branch replaces the whole Error.
Error errorOf(const GError* error, const char* failingUri) {
    Error e;
    if (g_error_matches(error, WEBKIT_POLICY_ERROR,
                        WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE)) {
        e = Error(kWebKitErrorDomain, kWebKitErrorFrameLoadInterruptedByPolicyChange);
    } else if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED)) {
        e = Error(kURLErrorDomain, kURLErrorCancelled);
    } else {
        e = Error(g_quark_to_string(error->domain), error->code);
    }
    e.description = error->message ? error->message : "";
    if (failingUri) {
        e.userInfo[kErrorFailingURLStringKey] = failingUri;
    }
    return e;
}

// Answers a policy decision exactly once: with the delegate's choice, or "use" when the
// delegate dropped the handler without deciding.
class PendingDecision {
public:
    // Holds its own reference, because the delegate may answer after the signal that brought the
    // decision has returned.
    explicit PendingDecision(WebKitPolicyDecision* decision)
        : decision_(WEBKIT_POLICY_DECISION(g_object_ref(decision))) {}
    ~PendingDecision() {
        if (decision_) {
            webkit_policy_decision_use(decision_);
            g_object_unref(decision_);
        }
    }
    PendingDecision(const PendingDecision&) = delete;
    PendingDecision& operator=(const PendingDecision&) = delete;

    // The first answer spends the reference and clears the pointer, so a second call, or the
    // destructor later, does nothing.
    void answer(NavigationActionPolicy policy) {
        if (!decision_) {
            return;
        }
        if (policy == NavigationActionPolicy::allow) {
            webkit_policy_decision_use(decision_);
        } else {
            webkit_policy_decision_ignore(decision_);
        }
        g_object_unref(decision_);
        decision_ = nullptr;
    }

private:
    WebKitPolicyDecision* decision_;
};

} // namespace

struct WebKitWebViewEngine::Signals {
    static void loadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
        static_cast<WebKitWebViewEngine*>(self)->loadChanged(event);
    }
    static gboolean loadFailed(WebKitWebView*, WebKitLoadEvent event, gchar* uri, GError* error,
                               gpointer self) {
        static_cast<WebKitWebViewEngine*>(self)->loadFailed(event, uri, error);
        // TRUE stops WebKit's default handler, which would show its own error page.
        return TRUE;
    }
    static void webProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                     gpointer self) {
        static_cast<WebKitWebViewEngine*>(self)->webProcessTerminated(reason);
    }
    static gboolean decidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                 WebKitPolicyDecisionType type, gpointer self) {
        return static_cast<WebKitWebViewEngine*>(self)->decidePolicy(decision, type);
    }
    static void scriptMessage(WebKitUserContentManager*, JSCValue* value, gpointer self) {
        // The signal detail is the handler name; GLib does not pass it, so each name has its
        // own closure carrying it.
        auto* closure = static_cast<std::pair<WebKitWebViewEngine*, std::string>*>(self);
        closure->first->scriptMessage(closure->second.c_str(), value);
    }
    static void evaluated(GObject* source, GAsyncResult* result, gpointer data) {
        // Takes back the completion that evaluateJavaScript allocated, so it is freed on each path
        // out.
        std::unique_ptr<JavaScriptCompletion> completion(static_cast<JavaScriptCompletion*>(data));
        GError* error = nullptr;
        JSCValue* value =
            webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
        if (!*completion) {
            g_clear_error(&error);
            g_clear_object(&value);
            return;
        }
        if (error) {
            Error e("WebKitJavascriptError", error->code, error->message ? error->message : "");
            g_clear_error(&error);
            (*completion)(e);
            return;
        }
        json answer = jsonOf(value);
        g_clear_object(&value);
        (*completion)(answer);
    }
};

WebKitWebViewEngine::WebKitWebViewEngine(WebViewConfiguration configuration)
    : WebView(std::move(configuration)) {
    WebKitUserContentManager* manager = webkit_user_content_manager_new();
    {
        // The engine builds each view with a small reference cycle of its own that it never
        // frees: a few blocks per view, allocated inside this constructor.
        LeakCheckPause enginesOwnCycle;
        // A new widget starts with a floating reference; sinking it makes this object an owner, so
        // the view survives being taken out of its container.
        view_ = WEBKIT_WEB_VIEW(g_object_ref_sink(
            g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", manager, nullptr)));
    }
    g_object_unref(manager);
    WebKitSettings* settings = webkit_web_view_get_settings(view_);
    webkit_settings_set_enable_write_console_messages_to_stdout(settings, TRUE);
    webkit_settings_set_enable_javascript(settings, this->configuration().javaScriptEnabled);
    registerContent();
    connectSignals();
}

WebKitWebViewEngine::~WebKitWebViewEngine() {
    if (timeoutTimer_) {
        mainQueue().cancel(timeoutTimer_);
    }
    // Only the handlers connected with this object as data go here; the script message handlers
    // carry a closure instead and are matched by function below.
    g_signal_handlers_disconnect_by_data(view_, this);
    // The content manager may outlive the view; its message handlers must not reach us.
    g_signal_handlers_disconnect_matched(
        webkit_web_view_get_user_content_manager(view_), G_SIGNAL_MATCH_FUNC, 0, 0, nullptr,
        reinterpret_cast<gpointer>(Signals::scriptMessage), nullptr);
    g_object_unref(view_);
}

void WebKitWebViewEngine::install() {
    WebView::setFactory([](const WebViewConfiguration& configuration) {
        return std::static_pointer_cast<WebView>(
            std::make_shared<WebKitWebViewEngine>(configuration));
    });
}

GtkWidget* WebKitWebViewEngine::widget() const {
    return GTK_WIDGET(view_);
}

// Runs once, from the constructor, so scripts and handlers added to the configuration's controller
// afterwards do not reach this view. A name WebKit refuses, such as one registered twice, is
// logged and skipped, and the loop goes on with the rest.
void WebKitWebViewEngine::registerContent() {
    WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(view_);
    const auto& content = *configuration().userContentController;
    for (const auto& script : content.userScripts()) {
        WebKitUserScript* s =
            webkit_user_script_new(script.source.c_str(),
                                   script.forMainFrameOnly ? WEBKIT_USER_CONTENT_INJECT_TOP_FRAME
                                                           : WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                   script.injectionTime == UserScript::InjectionTime::atDocumentEnd
                                       ? WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END
                                       : WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
                                   nullptr, nullptr);
        webkit_user_content_manager_add_script(manager, s);
        webkit_user_script_unref(s);
    }
    for (const auto& registration : content.registrations()) {
        if (!webkit_user_content_manager_register_script_message_handler(
                manager, registration.name.c_str(), nullptr)) {
            log("WebView: cannot register the script message handler " + registration.name);
            continue;
        }
        auto* closure = new std::pair<WebKitWebViewEngine*, std::string>(this, registration.name);
        std::string signal = "script-message-received::" + registration.name;
        // GLib calls the lambda when the handler is disconnected or the manager goes, which frees
        // the closure once.
        g_signal_connect_data(
            manager, signal.c_str(), G_CALLBACK(Signals::scriptMessage), closure,
            [](gpointer data, GClosure*) {
                delete static_cast<std::pair<WebKitWebViewEngine*, std::string>*>(data);
            },
            GConnectFlags(0));
    }
}

void WebKitWebViewEngine::connectSignals() {
    g_signal_connect(view_, "load-changed", G_CALLBACK(Signals::loadChanged), this);
    g_signal_connect(view_, "load-failed", G_CALLBACK(Signals::loadFailed), this);
    g_signal_connect(view_, "decide-policy", G_CALLBACK(Signals::decidePolicy), this);
    g_signal_connect(view_, "web-process-terminated", G_CALLBACK(Signals::webProcessTerminated),
                     this);
}

// Starts the load and a timer that loadChanged cancels at the commit. The generation number ties
// the timer to this call, so a time-out left from an earlier request is ignored. The returned id
// is a forecast: with current_.id 4 it is 5, and the next WEBKIT_LOAD_STARTED raises current_ to
// 5.
Navigation WebKitWebViewEngine::loadRequest(const URLRequest& request) {
    timedOut_ = false;
    if (timeoutTimer_) {
        mainQueue().cancel(timeoutTimer_);
    }
    uint64_t generation = ++requestGeneration_;
    webkit_web_view_load_uri(view_, request.url.c_str());
    timeoutTimer_ = mainQueue().after(request.timeoutInterval, [this, generation, request] {
        timeoutTimer_ = 0;
        requestTimedOut(generation, request.url);
    });
    return Navigation{current_.id + 1};
}

Navigation WebKitWebViewEngine::loadHTMLString(const HTMLLoad& load) {
    webkit_web_view_load_html(view_, load.html.c_str(),
                              load.baseURL ? load.baseURL->c_str() : nullptr);
    return Navigation{current_.id + 1};
}

// A newer request, or a load that has already committed or failed, needs no report. A load that
// has started is stopped, and the cancellation WebKit then signals reaches loadFailed, where
// timedOut_ turns it into a time-out error. A load that has not started is reported from here:
// with generation 3 and startedGeneration_ 2 the request is still waiting, so the delegate hears
// of the failure directly.
void WebKitWebViewEngine::requestTimedOut(uint64_t generation, const std::string& url) {
    bool started = startedGeneration_ == generation;
    if (generation != requestGeneration_ || (started && (committed_ || failed_))) {
        return;
    }
    // Set before stopping, since the load-failed signal may arrive during the call below.
    timedOut_ = true;
    webkit_web_view_stop_loading(view_);
    if (started) {
        return;
    }
    // The engine had not begun the load yet, so it reports nothing of its own.
    failed_ = true;
    Error e(kURLErrorDomain, kURLErrorTimedOut, "The request timed out.");
    e.userInfo[kErrorFailingURLStringKey] = url;
    if (auto delegate = navigationDelegate()) {
        delegate->webViewDidFailProvisionalNavigation(*this, Navigation{current_.id + 1}, e);
    }
}

// The completion moves to the heap because WebKit hands back only a plain pointer;
// Signals::evaluated owns it from then on. A length of -1 means null-terminated text.
void WebKitWebViewEngine::evaluateJavaScript(const std::string& script,
                                             JavaScriptCompletion completion) {
    webkit_web_view_evaluate_javascript(view_, script.c_str(), -1, nullptr, nullptr, nullptr,
                                        Signals::evaluated,
                                        new JavaScriptCompletion(std::move(completion)));
}

void WebKitWebViewEngine::loadChanged(int event) {
    auto delegate = navigationDelegate();
    switch (event) {
    case WEBKIT_LOAD_STARTED:
        current_ = Navigation{current_.id + 1};
        // From here on this load's failures come through loadFailed, which requestTimedOut detects
        // by comparing the generations.
        startedGeneration_ = requestGeneration_;
        committed_ = false;
        failed_ = false;
        if (delegate) {
            delegate->webViewDidStartProvisionalNavigation(*this, current_);
        }
        break;
    case WEBKIT_LOAD_COMMITTED:
        committed_ = true;
        // The time-out covers only the wait until the page commits; a slow rest of the page is not
        // cut off.
        if (timeoutTimer_) {
            mainQueue().cancel(timeoutTimer_);
            timeoutTimer_ = 0;
        }
        break;
    case WEBKIT_LOAD_FINISHED:
        // WebKit signals the finish after a failure too, so without this test a failed load would
        // also be reported as finished.
        if (!failed_ && delegate) {
            delegate->webViewDidFinishNavigation(*this, current_);
        }
        break;
    default:
        break;
    }
}

void WebKitWebViewEngine::loadFailed(int, const char* failingUri, const GError* error) {
    failed_ = true;
    Error e = errorOf(error, failingUri);
    // Both conditions matter: a cancellation without timedOut_ is an ordinary one, and another
    // error that arrives after the time-out keeps its own identity.
    if (timedOut_ && isNavigationCancellation(e)) {
        e = Error(kURLErrorDomain, kURLErrorTimedOut, "The request timed out.");
        if (failingUri) {
            e.userInfo[kErrorFailingURLStringKey] = failingUri;
        }
    }
    auto delegate = navigationDelegate();
    if (!delegate) {
        return;
    }
    // Failures before the commit are provisional: the new page had not yet replaced the old one.
    if (committed_) {
        delegate->webViewDidFailNavigation(*this, current_, e);
    } else {
        delegate->webViewDidFailProvisionalNavigation(*this, current_, e);
    }
}

void WebKitWebViewEngine::webProcessTerminated(int reason) {
    // A load under way died with the process: its time-out must not report it a second time.
    if (timeoutTimer_) {
        mainQueue().cancel(timeoutTimer_);
        timeoutTimer_ = 0;
    }
    auto delegate = navigationDelegate();
    if (!delegate) {
        return;
    }
    WebContentTermination termination = WebContentTermination::crashed;
    if (reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT) {
        termination = WebContentTermination::exceededMemoryLimit;
    } else if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) {
        termination = WebContentTermination::terminatedByApp;
    }
    delegate->webViewWebContentProcessDidTerminate(*this, termination);
}

// Returning false leaves the decision to WebKit, as for response decisions or without a delegate;
// true promises an answer through PendingDecision, at once or later.
bool WebKitWebViewEngine::decidePolicy(void* decisionPointer, int type) {
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
        type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        return false;
    }
    auto delegate = navigationDelegate();
    if (!delegate) {
        return false;
    }
    auto* decision = WEBKIT_NAVIGATION_POLICY_DECISION(decisionPointer);
    WebKitNavigationAction* navigation =
        webkit_navigation_policy_decision_get_navigation_action(decision);
    WebKitURIRequest* request = webkit_navigation_action_get_request(navigation);
    const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    NavigationAction action;
    action.requestURLString = uri ? uri : "";
    action.requestURL = URL::fromString(action.requestURLString);
    // The engine numbers its navigation types as ours.
    action.navigationType =
        static_cast<NavigationType>(webkit_navigation_action_get_navigation_type(navigation));
    // Shared because std::function copies its target: when the last copy goes unanswered, the
    // destructor allows the action.
    auto pending = std::make_shared<PendingDecision>(WEBKIT_POLICY_DECISION(decision));
    delegate->webViewDecidePolicyForNavigationAction(
        *this, action, [pending](NavigationActionPolicy policy) { pending->answer(policy); });
    return true;
}

void WebKitWebViewEngine::scriptMessage(const char* name, void* value) {
    ScriptMessage message{name, jsonOf(static_cast<JSCValue*>(value))};
    // The result is ignored: a message whose handler is gone is dropped.
    configuration().userContentController->deliver(message);
}

} // namespace platform
