/*
 * Starts the mock on its private bus and reads back what was written to it. The proxy is made only
 * when the process came up, so check failure() before using written(), which goes through that
 * proxy.
 */
#include "platform/bluetooth/tests/BluezMock.h"

BluezMock::BluezMock(const std::string& templateFile)
    : process_("org.bluez",
               std::string(TILL_SOURCE_DIR) + "/platform/bluetooth/tests/" + templateFile) {
    if (process_.failure().empty()) {
        mock_ = sdbus::createProxy(process_.connection(), "org.bluez", "/");
    }
}

BluezMock::~BluezMock() = default;

std::vector<std::vector<uint8_t>> BluezMock::written(const std::string& characteristicPath) {
    std::vector<std::vector<uint8_t>> values;
    mock_->callMethod("Written")
        .onInterface("org.bluez.Mock")
        .withArguments(sdbus::ObjectPath(characteristicPath))
        .storeResultsTo(values);
    return values;
}
