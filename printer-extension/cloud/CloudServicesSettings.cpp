/*
 * Keeps one process-wide copy of the cloud settings behind a mutex. The first reader fills it from
 * the built-in defaults overlaid with the user defaults, and later readers get copies of it.
 * Changes to the user defaults after that take effect only through setCurrent.
 */
#include "printer-extension/cloud/CloudServicesSettings.h"

#include "platform/foundation/UserDefaults.h"

#include <mutex>
#include <optional>

namespace {

std::mutex mutex;
std::optional<CloudServicesSettings> chosen;

// A missing key or a value that is not a string leaves the field as it was, while an empty string
// does replace it.
void override(const nlohmann::json& values, const char* key, std::string& field) {
    if (values.contains(key) && values[key].is_string()) {
        field = values[key].get<std::string>();
    }
}

CloudServicesSettings fromUserDefaults() {
    CloudServicesSettings s;
    auto values = platform::UserDefaults::standardUserDefaults().objectForKey("cloudServices");
    if (!values || !values->is_object()) {
        return s;
    }
    override(*values, "deviceApiHost", s.deviceApiHost);
    override(*values, "emulatorApiHost", s.emulatorApiHost);
    override(*values, "receiptLinkBase", s.receiptLinkBase);
    override(*values, "receiptKey", s.receiptKey);
    override(*values, "receiptIV", s.receiptIV);
    override(*values, "domainPrefix", s.domainPrefix);
    override(*values, "webHost", s.webHost);
    override(*values, "dashboardHost", s.dashboardHost);
    override(*values, "apiHost", s.apiHost);
    override(*values, "caFile", s.trust.caFile);
    override(*values, "pinnedPublicKey", s.trust.pinnedPublicKey);
    return s;
}

} // namespace

CloudServicesSettings CloudServicesSettings::current() {
    std::lock_guard lock(mutex);
    if (!chosen) {
        chosen = fromUserDefaults();
    }
    return *chosen;
}

void CloudServicesSettings::setCurrent(const CloudServicesSettings& settings) {
    std::lock_guard lock(mutex);
    // Setting a value before the first read also skips the user defaults altogether.
    chosen = settings;
}
