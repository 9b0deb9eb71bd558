/*
 * Scripts the answers to image uploads and reads back what the double recorded of them.
 * storedUpload() tags its rule with a reference prefix, and uploadsSeen() later finds that rule's
 * uploads by the same prefix. pollStep() builds a bare step, not a rule, so it still has to be
 * wrapped in one.
 */
#include "tools/backend-double/UploadRules.h"

#include <filesystem>
#include <fstream>

namespace backenddouble::signup {

using nlohmann::json;

// The screen's ref comes from the session: "s1" gives "poll_s1".
json pollStep(const std::string& sessionId, double pollSeconds, const json& buttons) {
    json screen = {{"type", "poll"},
                   {"ref", "poll_" + sessionId},
                   {"title", "Checking your details"},
                   {"poll_time", pollSeconds},
                   {"buttons", buttons}};
    return {{"version", "3"},
            {"language", "en"},
            {"session_id", sessionId},
            {"keep_history", 0},
            {"screens", json::array({screen})}};
}

json storedUpload(const std::string& prefix, int times) {
    json rule = {{"rpc", "uploadIdImage"}, {"upload", {{"reference", prefix}}}};
    // Without "times" the rule has no limit, so the key is left out for 0.
    if (times > 0) {
        rule["times"] = times;
    }
    return rule;
}

json refusedUpload(long code, const std::string& title, const std::string& message) {
    json rule = BackendDouble::errorRule(
        "uploadIdImage",
        {{"code", code}, {"message", message}, {"data", {{"title", title}, {"message", message}}}});
    rule["times"] = 1;
    return rule;
}

std::vector<json> uploadsSeen(const BackendDouble& backend, const std::string& prefix) {
    // The server writes them beside its record of requests and its rules' generation.
    std::filesystem::path folder = std::filesystem::path(backend.certificateFile()).parent_path();
    // The record can still hold uploads from earlier rule sets; comparing generations keeps those
    // out.
    std::string generation;
    std::ifstream(folder / "rules.generation") >> generation;
    std::ifstream in(folder / "requests.jsonl.uploads");
    std::vector<json> seen;
    for (std::string line; std::getline(in, line);) {
        // Parsing without exceptions turns a malformed line into a discarded value, which
        // is_object() then filters out.
        auto entry = json::parse(line, nullptr, false);
        if (entry.is_object() && entry.value("prefix", "") == prefix &&
            entry.value("generation", "") == generation) {
            seen.push_back(std::move(entry));
        }
    }
    return seen;
}

} // namespace backenddouble::signup
