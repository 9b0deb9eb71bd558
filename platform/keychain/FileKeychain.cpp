#include "platform/keychain/FileKeychain.h"

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PrivateFolder.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace platform {

namespace {

nlohmann::json readStore(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) {
        return nlohmann::json::object();
    }
    std::stringstream text;
    text << in.rdbuf();
    auto store = nlohmann::json::parse(text.str(), nullptr, false);
    if (!store.is_object()) {
        log("keychain: " + file.string() + " is not a secrets file; it is left as it is");
        return nlohmann::json::object();
    }
    return store;
}

// Secrets in a folder others may change are only ours to read when nobody else could have put
// the file there.
nlohmann::json trustedStore(const std::filesystem::path& file) {
    if (!checkPrivateFolder(file)) {
        return nlohmann::json::object();
    }
    return readStore(file);
}

} // namespace

FileKeychain::FileKeychain(std::filesystem::path file) : file_(std::move(file)) {}

std::filesystem::path FileKeychain::standardPath() {
    const char* data = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    std::filesystem::path base = data && *data ? data
                                 : home        ? std::filesystem::path(home) / ".local/share"
                                               : std::filesystem::path(".");
    return base / "till" / "keychain.json";
}

std::optional<std::string> FileKeychain::secret(const std::string& service,
                                                const std::string& account) {
    std::lock_guard lock(mutex_);
    auto store = trustedStore(file_);
    auto s = store.find(service);
    if (s == store.end() || !s->is_object()) {
        return std::nullopt;
    }
    auto a = s->find(account);
    if (a == s->end() || !a->is_string()) {
        return std::nullopt;
    }
    return a->get<std::string>();
}

Result<void> FileKeychain::setSecret(const std::string& service, const std::string& account,
                                     const std::string& secret) {
    return change(service, account, secret);
}

Result<void> FileKeychain::removeSecret(const std::string& service, const std::string& account) {
    return change(service, account, std::nullopt);
}

Result<void> FileKeychain::change(const std::string& service, const std::string& account,
                                  const std::optional<std::string>& secret) {
    std::lock_guard lock(mutex_);
    auto store = readStore(file_);
    if (secret) {
        store[service][account] = *secret;
    } else if (store.contains(service) && store[service].is_object()) {
        store[service].erase(account);
    }
    if (auto folder = preparePrivateFolder(file_); !folder) {
        return folder.error();
    }
    return writeFileAtomically(file_, store.dump());
}

std::vector<std::string> FileKeychain::accounts(const std::string& service) {
    std::lock_guard lock(mutex_);
    auto store = trustedStore(file_);
    std::vector<std::string> names;
    auto s = store.find(service);
    if (s == store.end() || !s->is_object()) {
        return names;
    }
    for (const auto& [account, secret] : s->items()) {
        if (secret.is_string()) {
            names.push_back(account);
        }
    }
    return names;
}

std::string FileKeychain::description() const {
    return "the file " + file_.string() + " (readable by its owner only)";
}

} // namespace platform
