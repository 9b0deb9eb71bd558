#pragma once

#include "platform/foundation/StringsTable.h"

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// A folder of resources: files at its root and per-language files in <lang>.lproj folders.
class Bundle {
public:
    // The app's resources: TILL_RESOURCES_DIR when set, else the nearest "resources" folder at
    // or above the executable's folder. TILL_STRINGS may name a strings file whose entries take
    // precedence over the default table (a demo or test pointing the app at another page).
    static Bundle& mainBundle();

    explicit Bundle(std::filesystem::path root, std::vector<std::string> languages = {});

    const std::filesystem::path& resourcePath() const { return root_; }
    // The languages looked up, most preferred first.
    const std::vector<std::string>& languages() const { return languages_; }
    // The file in a language folder (preferred language first) or at the root; none if absent.
    std::optional<std::filesystem::path> pathForResource(const std::string& name,
                                                         const std::string& type) const;
    // The text for the key in the named table, or the key itself when no table holds it.
    std::string localizedString(const std::string& key,
                                const std::string& table = "Localizable") const;
    // A strings file consulted before the bundle's own default table.
    void setOverrideStrings(const std::filesystem::path& file);

    // Languages from LANGUAGE, LC_ALL, LC_MESSAGES and LANG, then "en" and "Base".
    static std::vector<std::string> preferredLanguages();

private:
    const StringsTable& table(const std::filesystem::path& file) const;

    std::filesystem::path root_;
    std::vector<std::string> languages_;
    std::optional<std::filesystem::path> override_;
    mutable std::mutex mutex_;
    mutable std::map<std::filesystem::path, StringsTable> tables_;
};

} // namespace platform
