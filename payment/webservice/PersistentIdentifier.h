#pragma once

#include "platform/foundation/UserDefaults.h"

#include <functional>
#include <optional>
#include <string>

namespace payment {

// The device's identifier towards the back end: the vendor identifier when the platform gives
// one, else the one kept in the settings store under "NRVPersistentIdentifier", made and kept
// there on first need.
class PersistentIdentifier {
public:
    using VendorIdentifier = std::function<std::optional<std::string>()>;

    // Asked anew on every request of the identifier.
    static std::string nrv_persistentIdentifier(
        platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults());
    // The platform gives none on this system; tests and deployments can name a source.
    static void setVendorIdentifier(VendorIdentifier source);
    // The identifier's text before its first "-" ("unknown" when empty) and "#"; made once per
    // process, as call ids start with it.
    static const std::string& callIdPrefix();
    // A fresh random UUID in its 36-character upper-case text form.
    static std::string newUUID();
};

} // namespace payment
