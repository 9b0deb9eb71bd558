/*
 * Builds the JSON rules that tell the scripted back end how to answer, and reads back what that
 * server wrote down. The static functions just make rules and touch no server; the reading
 * functions take the request record or files kept beside the certificate, so they show what has
 * been written up to the call. Runs, catalogues and served rules get a number from a counter of
 * their own, which keeps two otherwise equal rules apart.
 */
#include "tools/backend-double/BackendDouble.h"

#include "platform/foundation/Base64.h"

#include <atomic>
#include <filesystem>
#include <fstream>

namespace backenddouble {

BackendDouble::BackendDouble()
    : HttpsDouble(
          {std::string(TILL_SOURCE_DIR) + "/tools/backend-double/backend_double.py", true}) {}

nlohmann::json BackendDouble::resultRule(const std::string& method, const nlohmann::json& result) {
    return {{"rpc", method}, {"result", result}};
}

nlohmann::json BackendDouble::errorRule(const std::string& method, const nlohmann::json& error) {
    return {{"rpc", method}, {"error", error}};
}

// The bytes travel as base64 because the rule itself is JSON text.
nlohmann::json BackendDouble::bytesRule(const std::string& path, const std::vector<uint8_t>& bytes,
                                        const std::string& contentType) {
    return {
        {"path", path}, {"bytes", platform::base64Encode(bytes)}, {"content_type", contentType}};
}

nlohmann::json BackendDouble::runRule(const std::string& transactionId,
                                      const nlohmann::json& steps) {
    // Atomic, so rules made on several threads still get different names. gatewaySteps finds the
    // steps of a run by this name.
    static std::atomic<int> made{0};
    const std::string name = "run-" + std::to_string(++made);
    return {{"run", {{"name", name}, {"transaction_id", transactionId}, {"steps", steps}}}};
}

nlohmann::json BackendDouble::catalogueRule(nlohmann::json seed) {
    static std::atomic<int> made{0};
    // Replaces any name the seed brought along.
    seed["name"] = "catalogue-" + std::to_string(++made);
    return {{"catalogue", std::move(seed)}};
}

nlohmann::json BackendDouble::servedRule(const std::string& method, const nlohmann::json& effects) {
    static std::atomic<int> made{0};
    nlohmann::json rule = effects.is_object() ? effects : nlohmann::json::object();
    // Set after the effects are copied, so that these cannot change the method or turn serving
    // off. Effects that are not an object, such as null, count as none.
    rule["rpc"] = method;
    rule["serve"] = true;
    // Answers are counted by the rule's text: a tag keeps each rule's count its own.
    rule["tag"] = ++made;
    return rule;
}

std::vector<nlohmann::json> BackendDouble::gatewaySteps(const nlohmann::json& runRule) const {
    // Null for a rule that runRule did not make; the result is then empty.
    const nlohmann::json name =
        runRule.is_object() && runRule.contains("run") && runRule["run"].is_object()
            ? runRule["run"].value("name", nlohmann::json())
            : nlohmann::json();
    // The server writes them beside its record of requests.
    std::ifstream in(std::filesystem::path(certificateFile()).parent_path() /
                     "requests.jsonl.gateway");
    std::vector<nlohmann::json> steps;
    for (std::string line; std::getline(in, line);) {
        // Parsing without exceptions turns a line that is not valid JSON, such as one only half
        // written, into a value that is no object, and it is skipped. A file not there yet gives
        // no lines at all.
        auto step = nlohmann::json::parse(line, nullptr, false);
        // A step without a run yields null too, and without the null check it would match a rule
        // without a name.
        if (step.is_object() && !name.is_null() && step.value("run", nlohmann::json()) == name) {
            steps.push_back(std::move(step));
        }
    }
    return steps;
}

std::vector<nlohmann::json> BackendDouble::qualityLogs() const {
    std::ifstream in(std::filesystem::path(certificateFile()).parent_path() / "requests.jsonl.log");
    std::vector<nlohmann::json> logs;
    for (std::string line; std::getline(in, line);) {
        auto log = nlohmann::json::parse(line, nullptr, false);
        if (log.is_object()) {
            logs.push_back(std::move(log));
        }
    }
    return logs;
}

std::vector<nlohmann::json> BackendDouble::calls() const {
    std::vector<nlohmann::json> bodies;
    for (const auto& request : requests()) {
        // A request whose body is not a JSON object, such as one with an empty body, is left out,
        // so the result can be shorter than requests().
        auto body = nlohmann::json::parse(request.value("body", ""), nullptr, false);
        if (body.is_object()) {
            bodies.push_back(std::move(body));
        }
    }
    return bodies;
}

} // namespace backenddouble
