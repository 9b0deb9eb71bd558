/*
 * Supplies the checkout's price and string lookups and fills the placeholders of translated
 * formats. Formatting is one pass from left to right, so a "%@" inside an inserted argument is not
 * expanded again.
 */
#include "payment/webservice/KLVCheckoutTexts.h"

#include "payment/webservice/KLVPackageResources.h"
#include "payment/webservice/NRVCashierWebService.h"

namespace payment {

const KLVCheckoutTexts& KLVCheckoutTexts::standard() {
    static const KLVCheckoutTexts texts = forService(NRVCashierWebService::defaultService());
    return texts;
}

KLVCheckoutTexts KLVCheckoutTexts::forService(const NRVCashierWebService& service) {
    // The service is captured by reference, so it must outlive the texts and their copies.
    return {[&service](const std::optional<Decimal>& value) {
                return service.priceStringForValue(value);
            },
            [](const std::string& key) {
                return packageLocalizedString(key);
            }};
}

std::string formatWithArgument(const std::string& format, const std::string& argument) {
    return formatWithArguments(format, {argument});
}

namespace {

// The length of a "%N$@" placeholder at `at` (0 when there is none) and its argument number.
std::pair<size_t, size_t> positionalPlaceholder(const std::string& format, size_t at) {
    size_t end = at + 1;
    size_t number = 0;
    // Reading stops once the number reaches 100, which rules out overflow: "%1234$@" stops after
    // 123, finds "4$" instead of "$@" and is no placeholder.
    while (end < format.size() && format[end] >= '0' && format[end] <= '9' && number < 100) {
        number = number * 10 + static_cast<size_t>(format[end] - '0');
        ++end;
    }
    // For "%2$@" at 0, end is 2, so the length is 4 and the number 2.
    bool whole = end > at + 1 && format.compare(end, 2, "$@") == 0 && number > 0;
    return whole ? std::pair<size_t, size_t>{end + 2 - at, number}
                 : std::pair<size_t, size_t>{0, 0};
}

} // namespace

std::string formatWithArguments(const std::string& format,
                                const std::vector<std::string>& arguments) {
    std::string text;
    size_t next = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%' || i + 1 >= format.size()) {
            text += format[i];
        } else if (format[i + 1] == '%') {
            text += '%';
            ++i;
        } else if (format[i + 1] == '@' && next < arguments.size()) {
            // Numbered placeholders do not advance next: "%2$@ %@" with a and b gives "b a".
            text += arguments[next++];
            ++i;
        } else if (auto [length, number] = positionalPlaceholder(format, i);
                   length > 0 && number <= arguments.size()) {
            text += arguments[number - 1];
            // One less than the length, because the loop's own ++i steps over the last character.
            i += length - 1;
        } else {
            text += format[i];
        }
    }
    return text;
}

} // namespace payment
