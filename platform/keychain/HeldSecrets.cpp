/*
 * Maps each service to a list of account and secret pairs, searched from the front by findAccount
 * for both changes and lookups. Results are copies, so they stay valid after a later change, and
 * an unknown service or account gives an empty result rather than an error.
 */
#include "platform/keychain/HeldSecrets.h"

#include <algorithm>

namespace platform {

namespace {

// A template so that set and remove get an iterator they can write through, while the const find
// gets a const one.
template <typename Accounts> auto findAccount(Accounts& accounts, const std::string& account) {
    return std::find_if(accounts.begin(), accounts.end(),
                        [&](const auto& a) { return a.first == account; });
}

} // namespace

void HeldSecrets::set(const std::string& service, const std::string& account,
                      const std::string& secret) {
    auto& accounts = services_[service];
    if (auto it = findAccount(accounts, account); it != accounts.end()) {
        // Replacing in place keeps the account's position: setting a to 3 in (a,1), (b,2) gives
        // (a,3), (b,2).
        it->second = secret;
    } else {
        accounts.emplace_back(account, secret);
    }
}

void HeldSecrets::remove(const std::string& service, const std::string& account) {
    auto s = services_.find(service);
    if (s == services_.end()) {
        return;
    }
    if (auto it = findAccount(s->second, account); it != s->second.end()) {
        s->second.erase(it);
    }
}

std::optional<std::string> HeldSecrets::find(const std::string& service,
                                             const std::string& account) const {
    auto s = services_.find(service);
    if (s == services_.end()) {
        return std::nullopt;
    }
    auto it = findAccount(s->second, account);
    return it == s->second.end() ? std::nullopt : std::optional<std::string>(it->second);
}

std::vector<std::string> HeldSecrets::accounts(const std::string& service) const {
    std::vector<std::string> names;
    if (auto s = services_.find(service); s != services_.end()) {
        for (const auto& [account, secret] : s->second) {
            names.push_back(account);
        }
    }
    return names;
}

std::vector<Keychain::Entry> HeldSecrets::entries() const {
    std::vector<Keychain::Entry> all;
    // Services come in name order, from the map.
    for (const auto& [service, accounts] : services_) {
        for (const auto& [account, secret] : accounts) {
            all.push_back({service, account, secret});
        }
    }
    return all;
}

} // namespace platform
