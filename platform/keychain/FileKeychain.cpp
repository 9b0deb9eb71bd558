/*
 * Keeps secrets as one JSON object of services, each an object from account name to secret string,
 * with no copy held in memory between calls. Lookups load the whole file through readStore, which
 * answers an empty object when the file cannot be used, so a caller sees a secret as not stored
 * rather than an error. Both setters go through change, which checks the folder, loads, edits and
 * writes back under one lock.
 */
#include "platform/keychain/FileKeychain.h"

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/OwnFile.h"
#include "platform/foundation/PrivateFolder.h"
#include "platform/foundation/SecureZero.h"

#include <nlohmann/json.hpp>

#include <cstdlib>

namespace platform {

namespace {

// Secrets are only ours to read from a file of our own in a folder nobody else may change, read
// through one open of it, so that a link or another user's file put there is never taken for ours.
nlohmann::json readStore(const std::filesystem::path& file) {
    if (!checkPrivateFolder(file)) {
        return nlohmann::json::object();
    }
    auto read = readOwnFile(file);
    if (!read) {
        if (read.error().code != static_cast<long>(OwnFileError::missing)) {
            log("keychain: " + read.error().description + "; it is not read as the secrets file");
        }
        return nlohmann::json::object();
    }
    // The last argument turns parse exceptions off: text that is not JSON gives a discarded value,
    // which fails is_object just as a valid [] does. The parsed strings are copies, so the raw
    // bytes can be wiped at once.
    auto store = nlohmann::json::parse(read->bytes, nullptr, false);
    secureZero(read->bytes);
    if (!store.is_object()) {
        log("keychain: " + file.string() + " is not a secrets file; it is left as it is");
        return nlohmann::json::object();
    }
    return store;
}

} // namespace

FileKeychain::FileKeychain(std::filesystem::path file) : file_(std::move(file)) {}

std::filesystem::path FileKeychain::standardPath() {
    const char* data = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    // An empty XDG_DATA_HOME counts as unset. With it unset and HOME=/home/cashier, the result is
    // /home/cashier/.local/share/till/keychain.json.
    std::filesystem::path base = data && *data ? data
                                 : home        ? std::filesystem::path(home) / ".local/share"
                                               : std::filesystem::path(".");
    return base / "till" / "keychain.json";
}

std::optional<std::string> FileKeychain::secret(const std::string& service,
                                                const std::string& account) {
    std::lock_guard lock(mutex_);
    auto store = readStore(file_);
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
    // The lock spans both the read and the write, so two threads changing different accounts
    // through this object cannot each write back a store that lacks the other's change.
    std::lock_guard lock(mutex_);
    if (auto folder = preparePrivateFolder(file_); !folder) {
        return folder.error();
    }
    auto store = readStore(file_);
    // Removing a from {"svc":{"a":"x"}} leaves {"svc":{}}, and removing an unknown account still
    // rewrites the file. The contains test comes first because operator[] would add a missing
    // service as null.
    if (secret) {
        store[service][account] = *secret;
    } else if (store.contains(service) && store[service].is_object()) {
        store[service].erase(account);
    }
    return writeFileAtomically(file_, store.dump());
}

std::vector<std::string> FileKeychain::accounts(const std::string& service) {
    std::lock_guard lock(mutex_);
    auto store = readStore(file_);
    std::vector<std::string> names;
    auto s = store.find(service);
    if (s == store.end() || !s->is_object()) {
        return names;
    }
    // nlohmann::json keeps object keys sorted, so the names come in key order, not in the order
    // they were stored.
    for (const auto& [account, secret] : s->items()) {
        if (secret.is_string()) {
            names.push_back(account);
        }
    }
    return names;
}

std::vector<Keychain::Entry> FileKeychain::entries() {
    std::lock_guard lock(mutex_);
    auto store = readStore(file_);
    std::vector<Entry> all;
    for (const auto& [service, accounts] : store.items()) {
        if (!accounts.is_object()) {
            continue;
        }
        for (const auto& [account, secret] : accounts.items()) {
            if (secret.is_string()) {
                all.push_back({service, account, secret.get<std::string>()});
            }
        }
    }
    return all;
}

std::string FileKeychain::description() const {
    return "the file " + file_.string() + " (readable by its owner only)";
}

} // namespace platform
