#include "tools/backend-double/BackendDouble.h"
#include "tools/payment-demo/PaymentDemo.h"

#include <fstream>
#include <iostream>
#include <string>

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
        std::ofstream out(argv[1]);
        for (const auto& call : backend.calls()) {
            out << call.dump() << "\n";
        }
    }
    return 0;
}
