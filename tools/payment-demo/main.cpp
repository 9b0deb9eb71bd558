#include "tools/backend-double/BackendDouble.h"
#include "tools/payment-demo/PaymentDemo.h"

#include <fcntl.h>
#include <iostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The calls carry the API key and the access token: the file is for its owner alone.
bool writePrivately(const char* path, const std::string& text) {
    int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    bool written =
        ::fchmod(fd, 0600) == 0 && ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    return ::close(fd) == 0 && written;
}

} // namespace

// The back-end double with the demo merchant: prints one line of JSON, the settings that point
// the till at it ("paymentEnvironment" with its URLs, its authority and its certificate pins),
// then serves until its standard input closes; then, when a file name is given, writes the
// JSON-RPC calls it received to it, one a line.
int main(int argc, char** argv) {
    if (argc > 2) {
        std::cerr << "usage: payment-demo-backend [CALLS.jsonl]\n";
        return 2;
    }
    backenddouble::BackendDouble backend;
    if (auto started = backend.start(); !started.ok()) {
        std::cerr << "payment-demo-backend: " << started.error().description << "\n";
        return 1;
    }
    backend.setRules(paymentdemo::demoBackendRules());
    nlohmann::json environment = {
        {"triangle", backend.apiURL()},        {"web", backend.origin() + "/"},
        {"txg", backend.origin() + "/"},       {"dashboard", backend.origin()},
        {"pins", backend.chainFingerprints()}, {"authorityFile", backend.authorityFile()}};
    std::cout << nlohmann::json{{"paymentEnvironment", environment}}.dump() << std::endl;
    for (std::string line; std::getline(std::cin, line);) {
    }
    if (argc == 2) {
        std::string lines;
        for (const auto& call : backend.calls()) {
            lines += call.dump() + "\n";
        }
        if (!writePrivately(argv[1], lines)) {
            std::cerr << "payment-demo-backend: cannot write " << argv[1] << "\n";
            return 1;
        }
    }
    return 0;
}
