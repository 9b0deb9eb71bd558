#pragma once

#include "platform/foundation/Result.h"
#include "platform/foundation/tests/TempDir.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

namespace httpsdouble {

// How a double is started: which python server runs (the one beside this file unless a double
// that builds on it names its own), and whether its certificate is self-signed or issued by an
// authority made with it, the server then presenting both.
struct HttpsDoubleOptions {
    std::string script;
    bool withAuthority = false;
};

// A web service double on loopback HTTPS: the python server beside this file, with a
// certificate made for it at start with openssl. Tests script its answers and read back every
// request it received.
class HttpsDouble {
public:
    explicit HttpsDouble(HttpsDoubleOptions options = {});
    ~HttpsDouble();
    HttpsDouble(const HttpsDouble&) = delete;
    HttpsDouble& operator=(const HttpsDouble&) = delete;

    platform::Result<void> start();
    void stop();

    // "https://127.0.0.1:<port>"
    std::string origin() const;
    // The certificate the server presents (with its authority's after it, when it has one).
    std::string certificateFile() const { return (dir_ / "cert.pem").string(); }
    // What clients trust: the authority when there is one, else the server's own certificate.
    std::string authorityFile() const;
    // The fingerprints of the presented chain, the server's own first ("AB CD ..." SHA-1).
    std::vector<std::string> chainFingerprints() const;
    // Answers: a list of {"method", "path", "status", "body", "delay", "size", "base64", "hold"}.
    // New rules take back every release.
    void setRules(const nlohmann::json& rules);
    // Sends the answers that rules with "hold": `name` keep back, now and from then on.
    void release(const std::string& name);
    std::vector<nlohmann::json> requests() const;
    // Where the server writes down the requests it receives.
    std::filesystem::path recordFile() const { return dir_.path() / "requests.jsonl"; }
    void clearRequests();

private:
    bool makeCertificates() const;

    HttpsDoubleOptions options_;
    platform::test::TempDir dir_;
    // Counts setRules calls: a script that counts its rules' answers starts afresh at each.
    unsigned rulesGeneration_ = 0;
    pid_t pid_ = -1;
    int port_ = 0;
};

} // namespace httpsdouble
