#pragma once

#include "platform/foundation/URL.h"

#include <memory>
#include <optional>
#include <string>

namespace payment {

// The merchant app's companion "migration" URL, which names the e-mail address of the account
// to move over.
class KLVRoruvediMigrationRequest {
public:
    using Ptr = std::shared_ptr<KLVRoruvediMigrationRequest>;

    // None unless the URL is a merchant-app URL with the host "migration".
    static Ptr migrationRequestWithURL(const platform::URL& url);

    const std::optional<std::string>& emailAddress() const { return emailAddress_; }
    void setEmailAddress(std::optional<std::string> address) { emailAddress_ = std::move(address); }

private:
    std::optional<std::string> emailAddress_;
};

} // namespace payment
