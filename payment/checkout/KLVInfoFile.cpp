/*
 * Reads a JSON object from an optional file and looks up text entries in it; failures become an
 * empty object or no value.
 */
#include "payment/checkout/KLVInfoFile.h"

#include "payment/webservice/JsonText.h"

#include <fstream>
#include <sstream>

namespace payment {

Json readInfoFile(const std::optional<std::filesystem::path>& file) {
    if (!file) {
        return Json::object();
    }
    // A file that cannot be opened simply leaves the text empty.
    std::ifstream in(*file);
    std::stringstream text;
    text << in.rdbuf();
    auto parsed = parseJsonText(text.str());
    return parsed && parsed->is_object() ? *parsed : Json::object();
}

std::optional<std::string> infoString(const Json& info, const std::string& key) {
    auto found = info.find(key);
    if (found == info.end() || !found->is_string()) {
        return std::nullopt;
    }
    return found->get_ref<const std::string&>();
}

} // namespace payment
