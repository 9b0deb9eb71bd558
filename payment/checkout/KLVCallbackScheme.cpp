/*
 * Accepts a callback scheme unless it is empty, begins with the merchant app's prefix or stands in
 * a fixed list of shared schemes.
 */
#include "payment/checkout/KLVCallbackScheme.h"

#include "payment/checkout/KLVPaymentRequestConstants.h"

#include "payment/model/Keyword.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace payment {

namespace {

// Schemes that the desktop hands to general-purpose programs rather than to one app.
constexpr std::array<std::string_view, 30> sharedHandlerSchemes = {
    "about", "blob", "data", "feed", "file",  "ftp",    "ftps",   "geo",      "http",       "https",
    "im",    "irc",  "ircs", "ldap", "ldaps", "magnet", "mailto", "mms",      "news",       "nntp",
    "sftp",  "sip",  "sips", "sms",  "smb",   "ssh",    "tel",    "vbscript", "javascript", "xmpp"};

} // namespace

bool KLVIsAllowedCallbackScheme(const std::string& scheme) {
    // The list is in lower case, so "HTTPS" has to become "https" before the search can find and
    // refuse it.
    std::string lower = asciiLowercased(scheme);
    // An empty scheme matches no list entry, so the search alone would accept it.
    if (lower.empty() || lower.starts_with(kKLVMerchantAppSchemePrefix)) {
        return false;
    }
    return std::find(sharedHandlerSchemes.begin(), sharedHandlerSchemes.end(), lower) ==
           sharedHandlerSchemes.end();
}

} // namespace payment
