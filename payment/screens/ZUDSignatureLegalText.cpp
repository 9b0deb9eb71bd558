/*
 * Prepares the built-in mandate page and keeps the web view on it. builtInMandateHTML reads the
 * page from the bundle and puts the address, passed through escapeHTML, at each mark; the policy
 * then answers each navigation request.
 */
#include "payment/screens/ZUDSignatureLegalText.h"

#include <fstream>
#include <sstream>

namespace payment {

std::string escapeHTML(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    // One pass over the input, so the ampersand of an inserted reference is not escaped again.
    for (char c : text) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        case '\'':
            escaped += "&#39;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

std::optional<std::string> builtInMandateHTML(const platform::Bundle* bundle,
                                              const std::optional<std::string>& merchantAddress) {
    if (!bundle) {
        return std::nullopt;
    }
    auto path = bundle->pathForResource("ELV_Text", "html");
    if (!path) {
        return std::nullopt;
    }
    std::ifstream file(*path, std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    std::ostringstream contents;
    contents << file.rdbuf();
    std::string html = contents.str();
    const std::string mark = kMerchantAddressPlaceholder;
    const std::string address = escapeHTML(merchantAddress.value_or(""));
    // The search resumes behind the inserted address. An address that contained the mark itself
    // would otherwise be replaced again without end.
    for (size_t at = html.find(mark); at != std::string::npos;
         at = html.find(mark, at + address.size())) {
        html.replace(at, mark.size(), address);
    }
    return html;
}

void ZUDSignatureLegalTextPolicy::webViewDecidePolicyForNavigationAction(
    platform::WebView&, const platform::NavigationAction& action, DecisionHandler decisionHandler) {
    // A page loaded from text reports this address; a tapped link to anywhere else is cancelled.
    bool ownPage = action.requestURLString == "about:blank";
    decisionHandler(ownPage ? platform::NavigationActionPolicy::allow
                            : platform::NavigationActionPolicy::cancel);
}

} // namespace payment
