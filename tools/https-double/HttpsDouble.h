#pragma once

#include "platform/foundation/Result.h"
#include "platform/foundation/tests/TempDir.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

namespace httpsdouble {

// A web service double on loopback HTTPS: the python server beside this file, with a
// certificate made for it at start with openssl. Tests script its answers and read back every
// request it received.
class HttpsDouble {
public:
    HttpsDouble();
    ~HttpsDouble();
    HttpsDouble(const HttpsDouble&) = delete;
    HttpsDouble& operator=(const HttpsDouble&) = delete;

    platform::Result<void> start();
    void stop();

    // "https://127.0.0.1:<port>"
    std::string origin() const;
    // The certificate the server presents; clients trust it alone.
    std::string certificateFile() const { return (dir_ / "cert.pem").string(); }
    // Answers: a list of {"method", "path", "status", "body", "delay", "size"}.
    void setRules(const nlohmann::json& rules);
    std::vector<nlohmann::json> requests() const;
    void clearRequests();

private:
    platform::test::TempDir dir_;
    pid_t pid_ = -1;
    int port_ = 0;
};

} // namespace httpsdouble
