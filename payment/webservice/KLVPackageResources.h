#pragma once

#include "platform/foundation/Bundle.h"

#include <filesystem>
#include <string>

namespace payment {

// Where the package keeps its texts, pictures and files: the "KLVSharedResources.bundle" folder
// inside the app's resources. Every layer of the package finds it here, so they cannot disagree.
std::filesystem::path packageResourcesPath();

// The package's resource folder as a bundle; null when the app ships without it. Created on the
// first call and kept for the life of the process.
const platform::Bundle* packageResourcesBundle();

// The package text for `key` from the "KLVSharedLocalizable" table; the key itself when there is
// no such text or no package folder.
std::string packageLocalizedString(const std::string& key);

} // namespace payment
