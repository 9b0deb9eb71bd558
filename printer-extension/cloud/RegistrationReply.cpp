#include "printer-extension/cloud/RegistrationReply.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

namespace {

// The reply members each exchange reads, in the order of the values they fill.
struct Member {
    const char* name;
    std::string* value;
};

std::optional<std::string> memberText(const nlohmann::json& result, const char* name) {
    auto m = result.find(name);
    if (m == result.end() || m->is_null()) {
        return std::nullopt;
    }
    if (m->is_string()) {
        return m->get<std::string>();
    }
    if (m->is_number_integer()) {
        return std::to_string(m->get<int64_t>());
    }
    return m->dump();
}

std::vector<Member> membersRead(int64_t type, RegistrationValues& values) {
    if (type == RegistrationLogin || type == RegistrationLoginOnOpen) {
        return {{"key", &values.retailerKey},
                {"retailer_id", &values.retailerId},
                {"session", &values.retailerSession},
                {"name", &values.retailerName}};
    }
    std::vector<Member> members;
    if (type == RegistrationCreateDevice) {
        members.push_back({"device_id", &values.deviceId});
    }
    members.push_back({"session", &values.deviceSession});
    members.push_back({"name", &values.deviceName});
    return members;
}

// No registration reply nests this deep. Copying or printing a value takes one call per level,
// so a reply nested far deeper, within the size a reply may have, would take the stack.
constexpr int kDeepestNesting = 64;

// The reply, or null when it is no JSON or nests too deep.
nlohmann::json parseReply(const std::string& body) {
    bool tooDeep = false;
    auto reply = nlohmann::json::parse(
        body,
        [&tooDeep](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
            tooDeep = tooDeep || depth > kDeepestNesting;
            return !tooDeep;
        },
        false);
    return tooDeep ? nlohmann::json() : reply;
}

} // namespace

bool RegistrationValues::complete() const {
    return !retailerKey.empty() && !retailerId.empty() && !deviceId.empty() &&
           !retailerSession.empty() && !deviceSession.empty() && !retailerName.empty() &&
           !deviceName.empty();
}

bool readRegistrationReply(int64_t type, const platform::HttpResponse& response,
                           RegistrationValues& values) {
    auto reply = parseReply(response.body);
    nlohmann::json result =
        reply.is_object() && reply.contains("result") && reply["result"].is_object()
            ? reply["result"]
            : nlohmann::json::object();
    bool present = true;
    for (const auto& member : membersRead(type, values)) {
        auto text = memberText(result, member.name);
        present = present && text.has_value();
        *member.value = text.value_or("");
    }
    return response.status == 200 && present;
}
