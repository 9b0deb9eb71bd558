#pragma once

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

namespace platform {

struct ScriptMessage {
    std::string name;
    // The posted value as JSON; null for undefined and for values JSON cannot hold.
    nlohmann::json body;
};

struct UserScript {
    enum class InjectionTime { atDocumentStart, atDocumentEnd };
    std::string source;
    InjectionTime injectionTime = InjectionTime::atDocumentEnd;
    bool forMainFrameOnly = true;
};

class UserContentController;

class ScriptMessageHandler {
public:
    virtual ~ScriptMessageHandler() = default;
    virtual void userContentControllerDidReceiveScriptMessage(UserContentController& controller,
                                                              const ScriptMessage& message) = 0;
};

// The scripts a web view injects into its pages and the names under which the page may post
// messages (window.webkit.messageHandlers.NAME.postMessage(body)). Handlers are held weakly:
// the web view must not keep its owner alive.
class UserContentController {
public:
    struct Registration {
        std::string name;
        std::weak_ptr<ScriptMessageHandler> handler;
    };

    void addUserScript(UserScript script) { scripts_.push_back(std::move(script)); }
    void addScriptMessageHandler(std::weak_ptr<ScriptMessageHandler> handler, std::string name);

    const std::vector<UserScript>& userScripts() const { return scripts_; }
    const std::vector<Registration>& registrations() const { return registrations_; }

    // The engine hands a posted message to the handler registered under its name; false when
    // no live handler has that name.
    bool deliver(const ScriptMessage& message);

private:
    std::vector<UserScript> scripts_;
    std::vector<Registration> registrations_;
};

} // namespace platform
