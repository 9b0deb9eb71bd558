// A screen as the back end may send it: any bytes, read as JSON, then as a screen record, built
// into a form, judged and collected as the dialogs do. The patterns inside come from the same
// bytes, so compiling and matching them runs too.

#include "payment/forms/KLVEntryElementValidation.h"
#include "payment/forms/KLVSignupFormBuilder.h"
#include "payment/model/KLVJSSignupScreen.h"

#include <cstddef>
#include <cstdint>

using namespace payment;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Json json = Json::parse(data, data + size, nullptr, false);
    if (json.is_discarded())
        return 0;
    auto root = QRootElement::initWithKLVJSSignupScreen(KLVJSSignupScreen::initWithJson(json));
    if (!root)
        return 0;
    for (const auto& element : root->allElements())
        if (auto* entry = dynamic_cast<KLVEntryElementValidation*>(element.get())) {
            (void)entry->isValidInput();
            (void)entry->isValidInputDuringEntry(true, true);
        }
    Json values = Json::object();
    root->fetchValueIntoObject(values);
    root->bindToObject(values);
    return 0;
}
