#pragma once

#include "tools/https-double/HttpsDouble.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace backenddouble {

// The payment back end on loopback HTTPS for tests: JSON-RPC 2.0 answers scripted per method
// (see backend_double.py for the rules), the transaction gateway's endpoints under the same
// origin, and every request recorded. Its certificate is issued by an authority made at start,
// so clients can trust the authority and pin any certificate of the chain.
class BackendDouble : public httpsdouble::HttpsDouble {
public:
    BackendDouble();

    // The base of the JSON-RPC API ("<origin>/api/"); the gateway lives at origin().
    std::string apiURL() const { return origin() + "/api/"; }

    // Rules that answer `method` with a result, or with the server's error object.
    static nlohmann::json resultRule(const std::string& method, const nlohmann::json& result);
    static nlohmann::json errorRule(const std::string& method, const nlohmann::json& error);
    // A rule that answers requests of `path` with these bytes, as `contentType`.
    static nlohmann::json bytesRule(const std::string& path, const std::vector<uint8_t>& bytes,
                                    const std::string& contentType);

    // A scripted transaction-gateway run (see backend_double.py): its steps take the gateway's
    // requests in order, each checked and answered by its step. Each rule made is a run of its
    // own, played from its first step.
    static nlohmann::json runRule(const std::string& transactionId, const nlohmann::json& steps);

    // A catalogue the double keeps and serves the catalogue calls from (see catalogue.py):
    // `seed` holds "vats" and "shelves" as the back end writes them, and may set "first_id".
    // Each rule made is a catalogue of its own, starting from its seed.
    static nlohmann::json catalogueRule(nlohmann::json seed);
    // A rule that lets the catalogue answer `method` and then applies `effects` ("delay",
    // "drop", "status", "times"): {"drop": true} makes the change and loses the answer.
    static nlohmann::json servedRule(const std::string& method, const nlohmann::json& effects);

    // The decoded bodies of the JSON-RPC requests received so far, in order.
    std::vector<nlohmann::json> calls() const;
    // The steps of this run taken so far, in order: {"step", "path", "rpc", "problems": [texts]}.
    std::vector<nlohmann::json> gatewaySteps(const nlohmann::json& runRule) const;
    // The "log" calls no rule took, in order since the double started: {"identifier",
    // "log_level", "message_keys"}.
    std::vector<nlohmann::json> qualityLogs() const;
};

} // namespace backenddouble
