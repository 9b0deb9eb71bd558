#pragma once

#include "platform/keychain/Keychain.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// Secrets held in memory, each service's accounts in the order they were first stored. Not
// locked: its owner guards it.
class HeldSecrets {
public:
    void set(const std::string& service, const std::string& account, const std::string& secret);
    void remove(const std::string& service, const std::string& account);
    std::optional<std::string> find(const std::string& service, const std::string& account) const;
    std::vector<std::string> accounts(const std::string& service) const;
    std::vector<Keychain::Entry> entries() const;
    void clear() { services_.clear(); }

private:
    using Accounts = std::vector<std::pair<std::string, std::string>>;

    std::map<std::string, Accounts> services_;
};

} // namespace platform
