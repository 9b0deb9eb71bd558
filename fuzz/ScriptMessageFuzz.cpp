// The till page's script messages: any name it registers, and a body of any JSON the web engine
// hands over (text read as the engine's JSON reader does; what it refuses arrives as null).
// The first byte picks the name.

#include "app/ScriptMessageNames.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/PageRequests.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::silenceLog();
    if (size < 1) {
        return 0;
    }
    platform::ScriptMessage message;
    message.name = kScriptMessageNames[data[0] % kScriptMessageNames.size()];
    message.body = nlohmann::json::parse(fuzz::text(data + 1, size - 1), nullptr, false);
    if (message.body.is_discarded()) {
        message.body = nullptr;
    }
    fuzz::PageRequests::shared().routeScriptMessage(message);
    return 0;
}
