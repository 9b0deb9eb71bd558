#pragma once

#include "platform/keychain/Keychain.h"

#include <filesystem>
#include <mutex>

namespace platform {

// Secrets in a JSON file of mode 0600, for machines without a Secret Service: they lie there in
// the clear, so it keeps no passwords (see setPassword). A missing folder is made with mode 0700;
// a folder that was there keeps its mode, and one that others may write in is refused unless it
// is sticky. In any folder, a file that is not ours, or a link, is neither read nor replaced. The
// file is rewritten whole, atomically, on every change.
class FileKeychain final : public Keychain {
public:
    explicit FileKeychain(std::filesystem::path file);
    static std::filesystem::path standardPath();

    Result<void> setSecret(const std::string& service, const std::string& account,
                           const std::string& secret) override;
    std::optional<std::string> secret(const std::string& service,
                                      const std::string& account) override;
    Result<void> removeSecret(const std::string& service, const std::string& account) override;
    std::string description() const override;
    std::vector<std::string> accounts(const std::string& service) override;
    std::vector<Entry> entries() override;
    bool keepsSecretsInTheClear() const override { return true; }

private:
    Result<void> change(const std::string& service, const std::string& account,
                        const std::optional<std::string>& secret);

    std::filesystem::path file_;
    std::mutex mutex_;
};

} // namespace platform
