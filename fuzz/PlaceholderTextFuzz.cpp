// A server-written title with placeholders, filled from answers the merchant typed: any text on
// either side. Nothing a value holds is read as a placeholder again.

#include "fuzz/FuzzInput.h"
#include "payment/dialogs/KLVPlaceholderText.h"

#include <string>

using namespace payment;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::silenceLog();
    std::string input(reinterpret_cast<const char*>(data), size);
    auto split = input.find('\n');
    std::string text = input.substr(0, split);
    std::string value = split == std::string::npos ? "" : input.substr(split + 1);
    Json values = {{"a", value}, {"b", true}, {"c", 12}, {"d", {{"number", "4111"}}}};
    std::string filled = fillPlaceholders(text, values);
    fuzz::require(text.find('%') != std::string::npos || filled == text);
    fuzz::require(fillPlaceholders(text, Json::object()) == text);
    return 0;
}
