/*
 * Identifies the machine the program runs on and turns that identifier into a readable name or a
 * numeric family. The caller passes the result of modelIdentifier() to the other two functions,
 * which work on any string and do not query the machine's identifier themselves. Nothing here
 * reports an error: an identifier that is not recognised comes back unchanged as the name and as 4
 * for the family.
 */
#include "payment/webservice/DeviceHardware.h"

#include "platform/foundation/Device.h"

#include <map>
#include <sys/utsname.h>

namespace payment {

std::string DeviceHardware::modelIdentifier() {
    utsname names{};
    // If uname fails the identifier is empty. An empty string then passes through the name lookup
    // as an empty name and has family 4.
    return uname(&names) == 0 ? std::string(names.machine) : std::string();
}

std::string DeviceHardware::modelNameForModelIdentifier(const std::string& identifier) {
    // Built once, on the first call, and matched by the whole identifier, so a model missing here,
    // such as "iPhone7,2", is returned as it stands.
    static const std::map<std::string, std::string> names{{"iPhone1,1", "iPhone 1G"},
                                                          {"iPhone1,2", "iPhone 3G"},
                                                          {"iPhone2,1", "iPhone 3GS"},
                                                          {"iPhone3,1", "iPhone 4 (GSM)"},
                                                          {"iPhone3,2", "iPhone 4 (GSM Rev A)"},
                                                          {"iPhone3,3", "iPhone 4 (CDMA)"},
                                                          {"iPhone4,1", "iPhone 4S"},
                                                          {"iPhone5,1", "iPhone 5 (GSM)"},
                                                          {"iPhone5,2", "iPhone 5 (Global)"},
                                                          {"iPhone5,3", "iPhone 5c (GSM)"},
                                                          {"iPhone5,4", "iPhone 5c (Global)"},
                                                          {"iPhone6,1", "iPhone 5s (GSM)"},
                                                          {"iPhone6,2", "iPhone 5s (Global)"},
                                                          {"iPad1,1", "iPad 1G"},
                                                          {"iPad2,1", "iPad 2 (WiFi)"},
                                                          {"iPad2,2", "iPad 2 (GSM)"},
                                                          {"iPad2,3", "iPad 2 (CDMA)"},
                                                          {"iPad2,4", "iPad 2 (Rev A)"},
                                                          {"iPad3,1", "iPad 3 (WiFi)"},
                                                          {"iPad3,2", "iPad 3 (GSM)"},
                                                          {"iPad3,3", "iPad 3 (Gloabl)"},
                                                          {"iPad3,4", "iPad 4 (WiFi)"},
                                                          {"iPad2,5", "iPad mini 1G (WiFi)"},
                                                          {"iPad2,6", "iPad mini 1G (GSM)"},
                                                          {"iPad2,7", "iPad mini 1G (Global)"},
                                                          {"iPod1,1", "iPod touch 1G"},
                                                          {"iPod2,1", "iPod touch 2G"},
                                                          {"iPod3,1", "iPod touch 3G"},
                                                          {"iPod4,1", "iPod touch 4G"},
                                                          {"iPod5,1", "iPod touch 5G"}};
    if (auto known = names.find(identifier); known != names.end()) {
        return known->second;
    }
    // Processor names instead of a model: "x86_64" itself, or one ending in "86" such as "i686".
    // The length is checked first, because for a shorter string size() - 2 would wrap round and
    // compare() would throw.
    bool simulator =
        identifier == "x86_64" ||
        (identifier.size() >= 2 && identifier.compare(identifier.size() - 2, 2, "86") == 0);
    if (simulator) {
        // The processor name is the same for both simulators, so the device's idiom decides
        // between them.
        bool narrow =
            platform::Device::current().userInterfaceIdiom() == platform::UserInterfaceIdiom::phone;
        return narrow ? "iPhone Simulator" : "iPad Simulator";
    }
    return identifier;
}

// Goes by the prefix alone, upper and lower case counting, so models missing from the name table
// are still sorted: "iPhone7,2" gives 0. Simulator identifiers such as "x86_64" give 4, and 3 is
// never returned.
int DeviceHardware::deviceFamily(const std::string& identifier) {
    if (identifier.starts_with("iPhone")) {
        return 0;
    }
    if (identifier.starts_with("iPod")) {
        return 1;
    }
    if (identifier.starts_with("iPad")) {
        return 2;
    }
    return 4;
}

} // namespace payment
