#pragma once

#include "payment/model/Decimal.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace payment {

class NRVCashierWebService;

// Where the checkout's display texts come from: the merchant's price formatter (none while
// nobody is logged in; no amount formats as zero) and the package's own strings (the key
// itself when the table lacks it).
struct KLVCheckoutTexts {
    std::function<std::optional<std::string>(const std::optional<Decimal>&)> priceString;
    std::function<std::string(const std::string&)> packageString;

    // The web service's formatter and the strings of "KLVSharedResources.bundle" in the main
    // bundle.
    static const KLVCheckoutTexts& standard();
    // The same with the formatter of `service`'s merchant.
    static KLVCheckoutTexts forService(const NRVCashierWebService& service);
};

// The format with its first "%@" replaced by the argument and "%%" read as "%".
std::string formatWithArgument(const std::string& format, const std::string& argument);
// The format with each "%@" replaced by the next argument, "%N$@" by the Nth (a translation
// may reorder them) and "%%" read as "%"; a placeholder without its argument stays as it is.
std::string formatWithArguments(const std::string& format,
                                const std::vector<std::string>& arguments);

} // namespace payment
