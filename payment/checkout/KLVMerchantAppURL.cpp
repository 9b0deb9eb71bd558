/*
 * Decides whether an incoming URL is meant for one host of the merchant app and returns its query
 * as a map.
 */
#include "payment/checkout/KLVMerchantAppURL.h"

#include "payment/checkout/KLVPaymentRequestConstants.h"
#include "payment/model/Keyword.h"
#include "payment/webservice/URLExtensions.h"

namespace payment {

std::optional<std::map<std::string, std::string>> KLVMerchantAppQuery(const platform::URL& url,
                                                                      std::string_view host) {
    // Only the URL's own host is lowercased, so `host` must be passed in lower case.
    if (!asciiLowercased(url.scheme()).starts_with(kKLVMerchantAppSchemePrefix) || !url.host() ||
        asciiLowercased(*url.host()) != host) {
        return std::nullopt;
    }
    // A matching URL without a query is still ours, hence empty, not none.
    return KLVQueryDictionary(url.absoluteString()).value_or(std::map<std::string, std::string>{});
}

std::optional<std::string> KLVQueryValue(const std::map<std::string, std::string>& query,
                                         const std::string& name) {
    auto found = query.find(name);
    return found == query.end() ? std::nullopt : std::optional(found->second);
}

} // namespace payment
