/*
 * Finds the package's texts and pictures in its resource bundle. Texts come from one string table.
 * A picture is looked for in the preferred language's folder and then at the bundle's root, by the
 * same search over scales, and the file found is loaded through a process-wide cache behind a
 * mutex.
 */
#include "payment/NRVUIElements/KLVSharedResources.h"

#include "payment/webservice/KLVPackageResources.h"
#include "platform/ui/MainScreen.h"

#include <cmath>
#include <filesystem>
#include <map>
#include <mutex>

namespace payment {

namespace fs = std::filesystem;
using platform::Bundle;
using platform::ui::Image;

namespace {

constexpr const char* tableName = "KLVSharedLocalizable";

// The named-image cache: one picture per resolved path, shared by every caller; a miss is
// remembered too, so a missing picture is looked for once.
Image::Ptr cachedImage(const fs::path& file, double scale) {
    static std::mutex mutex;
    static std::map<fs::path, Image::Ptr> cache;
    // Held during the load as well, so two threads asking for the same path cannot both load it;
    // requests for other paths wait meanwhile.
    std::lock_guard lock(mutex);
    if (auto it = cache.find(file); it != cache.end()) {
        return it->second;
    }
    auto loaded = Image::fromFile(file.string(), scale);
    Image::Ptr image = loaded ? *loaded : nullptr;
    cache.emplace(file, image);
    return image;
}

// A picture by name in a folder: "name@Nx.png" at the screen's scale first, then "name.png",
// then the other scales. A name may carry its ".png".
Image::Ptr imageInFolder(const fs::path& folder, std::string name) {
    // A name that is just ".png" is left as it is, so stripping never makes the name empty.
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0) {
        name.resize(name.size() - 4);
    }
    std::error_code ec;
    int screenScale = static_cast<int>(std::lround(platform::ui::mainScreen().scale));
    std::vector<int> scales{screenScale, 1, 2, 3};
    for (int scale : scales) {
        std::string file =
            scale == 1 ? name + ".png" : name + "@" + std::to_string(scale) + "x.png";
        // With the error code the check does not throw; a path that cannot be read counts as not
        // there.
        if (fs::is_regular_file(folder / file, ec)) {
            // The picture is loaded at the scale of its file, not the screen's, as the two differ
            // when another scale stands in.
            return cachedImage(folder / file, scale);
        }
    }
    return nullptr;
}

} // namespace

const Bundle* KLVSharedResourcesBundle() {
    return packageResourcesBundle();
}

std::string KLVSharedLocalizedString(const std::string& key, const Bundle* bundle) {
    return bundle ? bundle->localizedString(key, tableName) : key;
}

std::string KLVSharedLocalizedString(const std::string& key) {
    return KLVSharedLocalizedString(key, KLVSharedResourcesBundle());
}

std::optional<std::string> KLVSharedLocalizedString(const std::optional<std::string>& key) {
    if (!key) {
        return std::nullopt;
    }
    // The dereference picks the plain string overload; passing the optional itself would call this
    // function again without end.
    return KLVSharedLocalizedString(*key);
}

std::optional<std::string> preferredLocalization(const Bundle& bundle) {
    std::error_code ec;
    for (const auto& language : bundle.languages()) {
        if (fs::is_directory(bundle.resourcePath() / (language + ".lproj"), ec)) {
            return language;
        }
    }
    return std::nullopt;
}

Image::Ptr kelvoSharedImageNamed(const std::string& name, const Bundle* bundle) {
    if (!bundle || name.empty()) {
        return nullptr;
    }
    // One language folder at most is searched: a picture missing there comes from the root, not
    // from the user's second language.
    if (auto language = preferredLocalization(*bundle)) {
        if (auto image = imageInFolder(bundle->resourcePath() / (*language + ".lproj"), name)) {
            return image;
        }
    }
    return imageInFolder(bundle->resourcePath(), name);
}

Image::Ptr kelvoSharedImageNamed(const std::string& name) {
    return kelvoSharedImageNamed(name, KLVSharedResourcesBundle());
}

} // namespace payment
