#pragma once

#include "platform/foundation/URL.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace payment {

// The unescaped query of an incoming merchant-app URL whose host is `host` (both compared
// without regard to case; every flavour of the app's scheme passes); empty when the URL has no
// query, none when the URL is not for us. Pairs whose escapes do not make UTF-8 are left out.
std::optional<std::map<std::string, std::string>> KLVMerchantAppQuery(const platform::URL& url,
                                                                      std::string_view host);

// The value of the query's name, if present.
std::optional<std::string> KLVQueryValue(const std::map<std::string, std::string>& query,
                                         const std::string& name);

} // namespace payment
