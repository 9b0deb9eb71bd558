/*
 * Locates the app's resources and looks up files and translated text in them, language by language
 * in order of preference. A strings table is read on first use and kept as long as the bundle, so
 * later edits to its file go unnoticed. The mutex covers the tables and the override; the root and
 * the languages do not change after construction and are read without it.
 */
#include "platform/foundation/Bundle.h"

#include "platform/foundation/Log.h"

#include <algorithm>
#include <cstdlib>

namespace platform {

namespace fs = std::filesystem;

namespace {

fs::path executableFolder() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::current_path() : exe.parent_path();
}

fs::path findResources() {
    if (const char* dir = std::getenv("TILL_RESOURCES_DIR"); dir && *dir) {
        return dir;
    }
    std::error_code ec;
    // Climbs towards the root: from /opt/app/bin it tries that folder, /opt/app, /opt and /.
    // Asking for en.lproj keeps an unrelated folder named "resources" from being taken.
    for (fs::path dir = executableFolder(); !dir.empty(); dir = dir.parent_path()) {
        if (fs::is_directory(dir / "resources" / "en.lproj", ec)) {
            return dir / "resources";
        }
        // The root is its own parent, so without this check the loop would not end.
        if (dir == dir.parent_path()) {
            break;
        }
    }
    return executableFolder() / "resources";
}

void addLanguage(std::vector<std::string>& list, std::string code) {
    // Cuts off territory, encoding and modifier: de_DE.UTF-8 becomes de. A code already listed
    // keeps its earlier, more preferred place.
    code = code.substr(0, code.find_first_of("_.@:"));
    if (code.empty() || code == "C" || code == "POSIX") {
        return;
    }
    if (std::find(list.begin(), list.end(), code) == list.end()) {
        list.push_back(code);
    }
}

} // namespace

Bundle& Bundle::mainBundle() {
    // Never deleted, so it can still be used while static objects are destroyed at exit.
    static Bundle* bundle = [] {
        auto* b = new Bundle(findResources());
        if (const char* strings = std::getenv("TILL_STRINGS"); strings && *strings) {
            b->setOverrideStrings(strings);
        }
        return b;
    }();
    return *bundle;
}

Bundle::Bundle(fs::path root, std::vector<std::string> languages)
    : root_(std::move(root)),
      languages_(languages.empty() ? preferredLanguages() : std::move(languages)) {}

std::vector<std::string> Bundle::preferredLanguages() {
    std::vector<std::string> list;
    if (const char* language = std::getenv("LANGUAGE"); language && *language) {
        std::string all = language;
        for (size_t start = 0; start <= all.size();) {
            size_t end = all.find(':', start);
            addLanguage(list, all.substr(start, end - start));
            // Going one past the size ends the loop, since a start equal to the size still counts
            // as an empty last entry.
            start = end == std::string::npos ? all.size() + 1 : end + 1;
        }
    }
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (const char* value = std::getenv(name); value && *value) {
            addLanguage(list, value);
            // The first variable that is set decides, even if it is "C" and adds no language.
            break;
        }
    }
    addLanguage(list, "en");
    addLanguage(list, "Base");
    return list;
}

std::optional<fs::path> Bundle::pathForResource(const std::string& name,
                                                const std::string& type) const {
    std::string file = type.empty() ? name : name + "." + type;
    std::error_code ec;
    for (const auto& language : languages_) {
        fs::path candidate = root_ / (language + ".lproj") / file;
        if (fs::is_regular_file(candidate, ec)) {
            return candidate;
        }
    }
    if (fs::is_regular_file(root_ / file, ec)) {
        return root_ / file;
    }
    return std::nullopt;
}

void Bundle::setOverrideStrings(const fs::path& file) {
    std::lock_guard lock(mutex_);
    override_ = file;
}

// The caller must hold mutex_, as a miss inserts into tables_. The reference stays valid because a
// std::map does not move its elements when others are added.
const StringsTable& Bundle::table(const fs::path& file) const {
    if (auto it = tables_.find(file); it != tables_.end()) {
        return it->second;
    }
    // A broken entry costs only itself; the table is read once, so the report comes once.
    std::optional<Error> problem;
    auto loaded = StringsTable::loadSalvaging(file, &problem);
    if (problem) {
        log("Bundle: " + problem->description);
    }
    return tables_.emplace(file, std::move(loaded)).first->second;
}

// Falls back key by key, not table by table: a text that the preferred language lacks is taken
// from the next one that has it.
std::string Bundle::localizedString(const std::string& key, const std::string& tableName) const {
    std::lock_guard lock(mutex_);
    if (override_ && tableName == "Localizable") {
        if (auto text = table(*override_).find(key)) {
            return *text;
        }
    }
    for (const auto& language : languages_) {
        fs::path file = root_ / (language + ".lproj") / (tableName + ".strings");
        if (auto text = table(file).find(key)) {
            return *text;
        }
    }
    return key;
}

} // namespace platform
