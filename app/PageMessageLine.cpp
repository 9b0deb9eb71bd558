/*
 * Turns a posted message's name and body into one console sentence. The name picks an entry in a
 * static table, whose function, if it has one, adds the body as quoted text or as a size. The
 * printer choice is worded apart, and an unknown name is reported together with its body.
 */
#include "app/PageMessageLine.h"

#include "platform/foundation/OutsideText.h"

#include <map>

namespace {

using json = nlohmann::json;

// A string is quoted as it is, while other JSON is first written out by dump, because get_ref
// would throw on a body that is not a string.
std::string quoted(const json& body) {
    if (body.is_string()) {
        return platform::quotedForConsole(body.get_ref<const std::string&>());
    }
    return platform::quotedForConsole(body.dump());
}

std::string text(const json& body) {
    return ": " + quoted(body);
}

// A picture should arrive as a string; anything else is shown in full, which helps to see what was
// sent instead.
std::string sized(const json& body) {
    if (!body.is_string()) {
        return text(body);
    }
    return " (" + std::to_string(body.get_ref<const std::string&>().size()) + " bytes)";
}

std::string printSelection(const json& body) {
    // A body of another type simply compares unequal and is reported as a printer number.
    if (body == "GETPRINTERS") {
        return "the page asks for the list of Bluetooth printers";
    }
    return "the page chooses the Bluetooth printer numbered " + quoted(body);
}

// What each request is, and how its body is shown: as text, by its size (images) or not at all.
struct Request {
    const char* asks;
    std::string (*detail)(const json&);
};

const std::map<std::string, Request, std::less<>>& requests() {
    static const std::map<std::string, Request, std::less<>> table = {
        {"kelvopay", {"the page asks for a card payment", text}},
        {"barcoderead", {"the page asks to scan a barcode", nullptr}},
        {"printHandler", {"the page asks to print text on the Bluetooth printer", text}},
        {"printImageKKMoon", {"the page asks to print a picture on the Bluetooth printer", sized}},
        {"playSound", {"the page asks for a sound", nullptr}},
        {"iOsmPopImagePrint", {"the page asks to print a receipt", sized}},
        {"iOsmPopConnect", {"the page asks for the printer set-up", nullptr}},
        {"iOsmPopCashBox", {"the page asks to open the cash drawer", nullptr}},
        {"iOsmPopDisplay", {"the page asks to show text on the customer display", text}},
        {"iRateApp", {"the page asks for a rating of the app", nullptr}},
    };
    return table;
}

} // namespace

std::string pageMessageLine(const std::string& name, const json& body) {
    // Handled before the table because here the body decides what is being asked, not just the
    // detail after it.
    if (name == "printSelect") {
        return printSelection(body);
    }
    auto found = requests().find(name);
    if (found == requests().end()) {
        // The name comes from the page too, so it is quoted like the body.
        return "the page sent " + platform::quotedForConsole(name) +
               ", which this till does not handle: " + quoted(body);
    }
    const Request& request = found->second;
    // A null detail leaves the body out. A 2048-byte string for iOsmPopImagePrint ends in "a
    // receipt (2048 bytes)".
    return request.detail ? request.asks + request.detail(body) : request.asks;
}
