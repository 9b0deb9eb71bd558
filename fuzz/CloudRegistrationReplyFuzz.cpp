// What the cloud receipt service answers to the registration form's exchanges: any body, with
// the status 200 or another one, read for each exchange type. The first byte picks the type,
// the second the status (200 below 200, else its own value); the rest is the body. An exchange
// fills only the members it reads, succeeds only with status 200, and finds nothing (an empty
// text for each member) in a body that is not an object holding an object "result".

#include "fuzz/FuzzInput.h"
#include "printer-extension/cloud/RegistrationReply.h"

#include <nlohmann/json.hpp>

namespace {

// No member of a reply can read as this: the JSON reader refuses a text that is not UTF-8.
const std::string kUntouched = "\xFF";

RegistrationValues untouchedValues() {
    return {kUntouched, kUntouched, kUntouched, kUntouched, kUntouched, kUntouched, kUntouched};
}

bool hasResultObject(const std::string& body) {
    auto reply = nlohmann::json::parse(body, nullptr, false);
    return reply.is_object() && reply.contains("result") && reply["result"].is_object();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::silenceLog();
    if (size < 2) {
        return 0;
    }
    const int64_t type = data[0] % 4;
    platform::HttpResponse response{data[1] < 200 ? 200 : data[1],
                                    std::string(fuzz::text(data + 2, size - 2))};
    RegistrationValues values = untouchedValues();
    bool read = readRegistrationReply(type, response, values);
    fuzz::require(!read || response.status == 200);
    bool login = type == RegistrationLogin || type == RegistrationLoginOnOpen;
    // Members an exchange does not read keep their values.
    fuzz::require(login == (values.deviceSession == kUntouched && values.deviceName == kUntouched));
    fuzz::require((type != RegistrationCreateDevice) == (values.deviceId == kUntouched));
    fuzz::require(!login ==
                  (values.retailerKey == kUntouched && values.retailerId == kUntouched &&
                   values.retailerSession == kUntouched && values.retailerName == kUntouched));
    if (!hasResultObject(response.body)) {
        fuzz::require(!read);
        for (const auto* value :
             {&values.retailerKey, &values.retailerId, &values.deviceId, &values.retailerSession,
              &values.deviceSession, &values.retailerName, &values.deviceName}) {
            fuzz::require(*value == kUntouched || value->empty());
        }
    }
    return 0;
}
