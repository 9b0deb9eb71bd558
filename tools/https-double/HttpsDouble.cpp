/*
 * Runs a python HTTPS server as a child process for tests and steers it through files in one
 * temporary directory. Construction puts an empty rule list and an empty request record there;
 * start() then makes the certificates, launches the script with those paths and reads the port
 * from its first line of output. From then on setRules and release change files in that directory,
 * and requests reads the record back. origin() gives a usable address only once start() has
 * succeeded, since the port is 0 until then.
 */
#include "tools/https-double/HttpsDouble.h"

#include "platform/foundation/tests/TiedProcess.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <unistd.h>

namespace httpsdouble {

namespace {

// Beside the rules: the double's script answers a rule's "hold" once this file names it.
const std::string releasedPrefix = "released-";

// The shell runs the command, so callers quote their paths. Output is thrown away, and only exit
// status 0 counts as success.
bool run(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

std::string quoted(const std::filesystem::path& path) {
    return "'" + path.string() + "'";
}

constexpr const char* subject = " -subj /CN=localhost";
// origin() names the server by IP address, so the certificate needs the IP entry to match. The
// text goes unquoted into a shell command and also forms the whole of ext.cnf, so it has to stay
// free of spaces.
constexpr const char* names = "subjectAltName=IP:127.0.0.1,DNS:localhost";

bool makeSelfSigned(const std::filesystem::path& dir) {
    // -nodes leaves the key unencrypted, so nothing asks for a passphrase.
    return run("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2" +
               std::string(subject) + " -addext " + names + " -keyout " + quoted(dir / "key.pem") +
               " -out " + quoted(dir / "cert.pem"));
}

// An authority and a server certificate it issued; the server presents both, its own first.
bool makeIssued(const std::filesystem::path& dir) {
    std::string newKey = "openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
    // The unnamed stream closes at the end of this statement, so the file is complete before
    // openssl reads it as -extfile.
    std::ofstream(dir / "ext.cnf") << names << "\n";
    // The order matters: signing needs the authority's key and certificate from the first command
    // and the request from the second. The first failure skips the rest.
    bool made = run(newKey +
                    " -x509 -days 2 -subj /CN=till-test-authority -addext "
                    "basicConstraints=critical,CA:true -keyout " +
                    quoted(dir / "ca-key.pem") + " -out " + quoted(dir / "ca.pem")) &&
                run(newKey + subject + " -keyout " + quoted(dir / "key.pem") + " -out " +
                    quoted(dir / "server.csr")) &&
                run("openssl x509 -req -days 2 -in " + quoted(dir / "server.csr") + " -CA " +
                    quoted(dir / "ca.pem") + " -CAkey " + quoted(dir / "ca-key.pem") +
                    " -CAcreateserial -extfile " + quoted(dir / "ext.cnf") + " -out " +
                    quoted(dir / "leaf.pem"));
    if (!made) {
        return false;
    }
    std::ofstream chain(dir / "cert.pem");
    // Inserting a stream buffer that yields no characters sets failbit, so a missing or empty
    // input makes the result false.
    chain << std::ifstream(dir / "leaf.pem").rdbuf() << std::ifstream(dir / "ca.pem").rdbuf();
    return bool(chain);
}

std::string fingerprintOf(const std::filesystem::path& pem) {
    std::string command = "openssl x509 -noout -fingerprint -sha1 -in " + quoted(pem);
    std::string text;
    if (FILE* out = popen(command.c_str(), "r")) {
        char line[256] = {};
        if (std::fgets(line, sizeof line, out)) {
            text = line;
        }
        pclose(out);
    }
    // Keeps what follows the equals sign: "...=AB:CD" and a newline become "AB CD". With no output
    // from openssl the result is an empty string.
    auto equals = text.find('=');
    text = equals == std::string::npos ? std::string() : text.substr(equals + 1);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    std::replace(text.begin(), text.end(), ':', ' ');
    return text;
}

} // namespace

HttpsDouble::HttpsDouble(HttpsDoubleOptions options) : options_(std::move(options)) {
    if (options_.script.empty()) {
        options_.script = std::string(TILL_SOURCE_DIR) + "/tools/https-double/https_double.py";
    }
    setRules(nlohmann::json::array());
    clearRequests();
}

void HttpsDouble::clearRequests() {
    std::ofstream(recordFile(), std::ios::trunc);
}

HttpsDouble::~HttpsDouble() {
    stop();
}

platform::Result<void> HttpsDouble::start() {
    if (!makeCertificates()) {
        return platform::Error("https-double", 1, "openssl could not make a certificate");
    }
    int out[2];
    if (pipe(out) != 0) {
        return platform::Error("https-double", 2, "no pipe");
    }
    auto started = platform::test::startTiedProcess(
        {.arguments = {"python3", options_.script, "--cert", certificateFile(), "--key",
                       (dir_.path() / "key.pem").string(), "--script",
                       (dir_.path() / "rules.json").string(), "--record", recordFile().string()},
         .output = out[1]});
    // The parent's copy of the write end has to go, or a script that exits without printing would
    // leave fgets waiting instead of seeing end of file.
    close(out[1]);
    if (!started.ok()) {
        close(out[0]);
        return platform::Error("https-double", 3, "python3 did not start");
    }
    // Stored before the wait below, so that stop() can end a process that started but never
    // reported a port.
    pid_ = *started;
    FILE* reader = fdopen(out[0], "r");
    char line[128] = {};
    // Blocks until the script prints a line; "listening on 8443" sets port_ to 8443.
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
    platform::test::stopTiedProcess(pid_);
    // The destructor calls stop() again after an explicit one, and then passes -1 rather than an
    // old process id.
    pid_ = -1;
}

bool HttpsDouble::makeCertificates() const {
    return options_.withAuthority ? makeIssued(dir_.path()) : makeSelfSigned(dir_.path());
}

std::string HttpsDouble::authorityFile() const {
    return (dir_ / (options_.withAuthority ? "ca.pem" : "cert.pem")).string();
}

std::vector<std::string> HttpsDouble::chainFingerprints() const {
    // openssl x509 reads only the first certificate of a file, so the chain is taken from leaf.pem
    // and ca.pem, not from the joined cert.pem.
    std::vector<std::string> list{
        fingerprintOf(dir_ / (options_.withAuthority ? "leaf.pem" : "cert.pem"))};
    if (options_.withAuthority) {
        list.push_back(fingerprintOf(dir_ / "ca.pem"));
    }
    return list;
}

std::string HttpsDouble::origin() const {
    return "https://127.0.0.1:" + std::to_string(port_);
}

void HttpsDouble::setRules(const nlohmann::json& rules) {
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
        if (entry.path().filename().string().starts_with(releasedPrefix)) {
            std::filesystem::remove(entry.path());
        }
    }
    auto path = dir_.path() / "rules.json";
    auto temporary = dir_.path() / "rules.json.new";
    // Written before the rename, so whoever sees the new rules also finds their number; the
    // constructor's call writes 1.
    std::ofstream(dir_.path() / "rules.generation", std::ios::trunc) << ++rulesGeneration_;
    std::ofstream(temporary) << rules.dump();
    // Renaming within one directory replaces the file in a single step, so a reader gets the old
    // rules or the new ones, never half a file.
    std::filesystem::rename(temporary, path);
}

void HttpsDouble::release(const std::string& name) {
    // Only the file's existence counts: release("pay") leaves an empty "released-pay". Call it
    // after setRules, which deletes such files.
    std::ofstream(dir_.path() / (releasedPrefix + name));
}

std::vector<nlohmann::json> HttpsDouble::requests() const {
    std::vector<nlohmann::json> list;
    std::ifstream in(recordFile());
    for (std::string line; std::getline(in, line);) {
        if (!line.empty()) {
            // Each line holds one JSON value; parse throws on a line that is not complete JSON.
            list.push_back(nlohmann::json::parse(line));
        }
    }
    return list;
}

} // namespace httpsdouble
