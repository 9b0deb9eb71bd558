/*
 * Turns the printer nodes in a device folder into accessories. Each scan collects the node names
 * and passes them to the roster along with describe, which builds an accessory from the node's
 * IEEE 1284 id. The id is read through sysfs, while sessions open the node itself, so describing a
 * printer does not open the device. The roster also holds the change callback handed to start.
 */
#include "platform/accessory/UsbPrinterBackend.h"

#include "platform/accessory/Session.h"

#include <fcntl.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

namespace platform::accessory {

namespace {

class UsbPrinter final : public Accessory {
public:
    UsbPrinter(AccessoryInfo info, std::string path)
        : Accessory(std::move(info)), path_(std::move(path)) {}

private:
    std::unique_ptr<Session> connectSession(const std::string& protocol) override {
        // O_NONBLOCK is what lets the session's reads and writes return at once, and O_NOCTTY
        // keeps a terminal device from becoming the process's controlling terminal.
        int fd = ::open(path_.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) {
            return nullptr;
        }
        return std::make_unique<Session>(shared_from_this(), protocol, fd);
    }

    std::string path_;
};

// The order of the keys is their priority: the first one present wins, even when its value is
// empty. With none present the result is an empty string.
std::string firstOf(const std::map<std::string, std::string>& fields,
                    std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        auto it = fields.find(key);
        if (it != fields.end()) {
            return it->second;
        }
    }
    return "";
}

bool equalIgnoringCase(const std::string& a, const std::string& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
        return std::tolower(x) == std::tolower(y);
    });
}

// USB models are told apart from Bluetooth ones by a "U" at the end of the model number (or a
// "U" before a blank); a USB class printer whose id lacks it gets one.
std::string usbModelNumber(const std::string& model) {
    // Matched against the upper-case copy, so a small u counts as well. "TSP650U" and "TSP650U II"
    // stay as they are, while "LaserJet 1000" becomes "LaserJet 1000U".
    static const std::regex blankAfterU("(.*)U (.*)");
    std::string upper = model;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return char(std::toupper(c)); });
    bool usb = (!upper.empty() && upper.back() == 'U') || std::regex_search(upper, blankAfterU);
    return usb ? model : model + "U";
}

} // namespace

// Splits at semicolons and then at the first colon of each field, so "CMD:A:B" gives the key CMD
// with the value "A:B". A field without a colon is skipped, a repeated key keeps its last value,
// and the final field needs no closing semicolon.
std::map<std::string, std::string> parseDeviceId(const std::string& id) {
    std::map<std::string, std::string> fields;
    size_t start = 0;
    while (start < id.size()) {
        size_t end = id.find(';', start);
        std::string field = id.substr(start, end == std::string::npos ? end : end - start);
        size_t colon = field.find(':');
        if (colon != std::string::npos) {
            fields[field.substr(0, colon)] = field.substr(colon + 1);
        }
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return fields;
}

UsbPrinterBackend::UsbPrinterBackend(SerialPrinterIdentity identity, Paths paths)
    : identity_(std::move(identity)), paths_(std::move(paths)) {}

void UsbPrinterBackend::start(Changed changed) {
    roster_.start(std::move(changed));
}

std::shared_ptr<Accessory> UsbPrinterBackend::describe(const std::string& node) {
    std::ifstream file(paths_.sysfs + "/" + node + "/device/ieee1284_id");
    std::string id((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Control characters, such as a trailing line feed, would otherwise end up inside a key or
    // value.
    id.erase(std::remove_if(id.begin(), id.end(), [](unsigned char c) { return c < 0x20; }),
             id.end());
    auto fields = parseDeviceId(id);
    std::string manufacturer = firstOf(fields, {"MFG", "MANUFACTURER"});
    std::string model = firstOf(fields, {"MDL", "MODEL"});
    // A printer that names no model is called after its node, so lp0 gets the name "lp0" and the
    // model number "lp0U".
    if (model.empty()) {
        model = node;
    }
    AccessoryInfo info;
    info.name = model;
    // A manufacturer that differs from the configured one only in case takes the configured
    // spelling, so later comparisons can be exact.
    info.manufacturer = equalIgnoringCase(manufacturer, identity_.manufacturer)
                            ? identity_.manufacturer
                            : manufacturer;
    info.modelNumber = usbModelNumber(model);
    info.serialNumber = firstOf(fields, {"SN", "SERN", "SERIALNUMBER"});
    info.protocolStrings = {identity_.protocol};
    return std::make_shared<UsbPrinter>(std::move(info), paths_.devices + "/" + node);
}

std::vector<std::shared_ptr<Accessory>> UsbPrinterBackend::connectedAccessories() {
    std::vector<std::string> nodes;
    std::error_code error;
    // With the error code passed in, a folder that cannot be opened gives an empty range instead
    // of an exception, and the roster is updated with no nodes.
    for (const auto& entry : std::filesystem::directory_iterator(paths_.devices, error)) {
        std::string node = entry.path().filename().string();
        if (node.rfind("lp", 0) == 0) {
            nodes.push_back(node);
        }
    }
    // Directory order is unspecified; sorting gives the roster the same order on every scan. The
    // order is by text, so lp10 comes before lp2.
    std::sort(nodes.begin(), nodes.end());
    return roster_.update(nodes, [this](const std::string& node) { return describe(node); });
}

} // namespace platform::accessory
