#pragma once

#include "platform/foundation/Bundle.h"

#include <optional>
#include <string>
#include <vector>

namespace payment {

// The app's information dictionary: "Info.json" in a bundle's resources (an object), with its
// localised entries in <lang>.lproj/InfoPlist.strings. A missing or malformed file, or an entry
// of another type, reads as absent.
class KLVAppInformation {
public:
    explicit KLVAppInformation(const platform::Bundle& bundle) : bundle_(bundle) {}
    static KLVAppInformation main();

    // "CFBundleIconFiles": the names of the app icons, smallest first; none without the array.
    std::optional<std::vector<std::string>> iconFiles() const;
    // "CFBundleDisplayName": the localised entry, else the dictionary's own.
    std::optional<std::string> displayName() const;

private:
    const platform::Bundle& bundle_;
};

} // namespace payment
