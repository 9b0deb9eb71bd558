#include "payment/webservice/KLVCheckoutTexts.h"

#include "payment/webservice/NRVCashierWebService.h"
#include "platform/foundation/Bundle.h"

namespace payment {

const KLVCheckoutTexts& KLVCheckoutTexts::standard() {
    static const KLVCheckoutTexts texts{
        [](const std::optional<Decimal>& value) {
            return NRVCashierWebService::defaultService().priceStringForValue(value);
        },
        [](const std::string& key) {
            static const platform::Bundle package(platform::Bundle::mainBundle().resourcePath() /
                                                  "KLVSharedResources.bundle");
            return package.localizedString(key);
        }};
    return texts;
}

std::string formatWithArgument(const std::string& format, const std::string& argument) {
    std::string text;
    bool used = false;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size()) {
            if (format[i + 1] == '%') {
                text += '%';
                ++i;
                continue;
            }
            if (format[i + 1] == '@' && !used) {
                text += argument;
                used = true;
                ++i;
                continue;
            }
        }
        text += format[i];
    }
    return text;
}

} // namespace payment
