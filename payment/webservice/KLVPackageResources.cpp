/*
 * Finds the package's resource folder and looks up its localized texts there.
 */
#include "payment/webservice/KLVPackageResources.h"

namespace payment {

std::filesystem::path packageResourcesPath() {
    return platform::Bundle::mainBundle().resourcePath() / "KLVSharedResources.bundle";
}

const platform::Bundle* packageResourcesBundle() {
    // A missing folder is remembered too: one that appears after the first call goes unnoticed.
    static const platform::Bundle* bundle = []() -> const platform::Bundle* {
        std::error_code ec;
        auto path = packageResourcesPath();
        // With the error code, a path that cannot be examined counts as missing instead of
        // throwing.
        return std::filesystem::is_directory(path, ec) ? new platform::Bundle(path) : nullptr;
    }();
    return bundle;
}

std::string packageLocalizedString(const std::string& key) {
    const auto* bundle = packageResourcesBundle();
    return bundle ? bundle->localizedString(key, "KLVSharedLocalizable") : key;
}

} // namespace payment
