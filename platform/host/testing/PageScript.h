#pragma once

#include "platform/host/WebView.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform::hosttest {

// Turns a loop until the condition holds; false when it did not within the turner's own time.
using LoopTurner = std::function<bool(const std::function<bool()>&)>;

// Runs `script` in `page` and turns the loop with `turn` until the page answers: the script's
// value, or none when it failed or no answer came in time. The completion owns the slot it
// fills, so an answer that comes after the wait gave up (a starved web process) lands there
// harmlessly instead of in a stack frame that is gone.
inline std::optional<nlohmann::json> evaluateInPage(WebView& page, const std::string& script,
                                                    const LoopTurner& turn) {
    auto answer = std::make_shared<std::optional<Result<nlohmann::json>>>();
    page.evaluateJavaScript(script, [answer](Result<nlohmann::json> r) { *answer = std::move(r); });
    if (!turn([&] { return answer->has_value(); }) || !(*answer)->ok()) {
        return std::nullopt;
    }
    return (*answer)->value();
}

} // namespace platform::hosttest
