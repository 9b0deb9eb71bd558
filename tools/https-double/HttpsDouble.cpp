#include "tools/https-double/HttpsDouble.h"

#include <csignal>
#include <cstdio>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace httpsdouble {

namespace {

bool makeCertificate(const std::filesystem::path& dir) {
    std::string command =
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2"
        " -subj /CN=localhost -addext subjectAltName=IP:127.0.0.1,DNS:localhost"
        " -keyout '" +
        (dir / "key.pem").string() + "' -out '" + (dir / "cert.pem").string() + "' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

} // namespace

HttpsDouble::HttpsDouble() {
    setRules(nlohmann::json::array());
    clearRequests();
}

void HttpsDouble::clearRequests() {
    std::ofstream(dir_.path() / "requests.jsonl", std::ios::trunc);
}

HttpsDouble::~HttpsDouble() {
    stop();
}

platform::Result<void> HttpsDouble::start() {
    if (!makeCertificate(dir_.path())) {
        return platform::Error("https-double", 1, "openssl could not make a certificate");
    }
    int out[2];
    if (pipe(out) != 0) {
        return platform::Error("https-double", 2, "no pipe");
    }
    std::string script = std::string(TILL_SOURCE_DIR) + "/tools/https-double/https_double.py";
    std::vector<std::string> args{"python3",  script,
                                  "--cert",   certificateFile(),
                                  "--key",    (dir_.path() / "key.pem").string(),
                                  "--script", (dir_.path() / "rules.json").string(),
                                  "--record", (dir_.path() / "requests.jsonl").string()};
    std::vector<char*> argv;
    for (auto& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    int spawned = posix_spawnp(&pid_, "python3", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        pid_ = -1;
        return platform::Error("https-double", 3, "python3 did not start");
    }
    FILE* reader = fdopen(out[0], "r");
    char line[128] = {};
    bool ready = reader && std::fgets(line, sizeof line, reader) &&
                 std::sscanf(line, "listening on %d", &port_) == 1;
    if (reader) {
        std::fclose(reader);
    }
    if (!ready) {
        stop();
        return platform::Error("https-double", 4, "the server did not come up");
    }
    return {};
}

void HttpsDouble::stop() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
}

std::string HttpsDouble::origin() const {
    return "https://127.0.0.1:" + std::to_string(port_);
}

void HttpsDouble::setRules(const nlohmann::json& rules) {
    auto path = dir_.path() / "rules.json";
    auto temporary = dir_.path() / "rules.json.new";
    std::ofstream(temporary) << rules.dump();
    std::filesystem::rename(temporary, path);
}

std::vector<nlohmann::json> HttpsDouble::requests() const {
    std::vector<nlohmann::json> list;
    std::ifstream in(dir_.path() / "requests.jsonl");
    for (std::string line; std::getline(in, line);) {
        if (!line.empty()) {
            list.push_back(nlohmann::json::parse(line));
        }
    }
    return list;
}

} // namespace httpsdouble
