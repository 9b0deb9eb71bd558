/*
 * Holds settings in two JSON objects under one mutex: stored values, which come from and go to a
 * file, and registered defaults, which stay in memory. The constructor reads the file and repairs
 * it when it is damaged. Every typed getter goes through objectForKey, which looks at stored
 * values first and defaults second, and then converts the copy it gets. Setters and removal change
 * memory only, so nothing reaches the disk until synchronize is called.
 */
#include "platform/foundation/UserDefaults.h"

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/JsonSalvage.h"
#include "platform/foundation/Log.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace platform {

using json = nlohmann::json;

namespace {

std::filesystem::path configHome() {
    // An empty variable counts as unset, here and for HOME. With neither, the path is "./.config".
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) {
        return xdg;
    }
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : ".") / ".config";
}

// Takes the text only when strtol reads it to the end: "42" gives 42, while "42 " and "12.5" give
// none. Leading white space is accepted, and a number too large for long is clamped to its limit.
std::optional<long> wholeNumber(const std::string& text) {
    if (text.empty()) {
        return std::nullopt;
    }
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    if (*end != '\0') {
        return std::nullopt;
    }
    return v;
}

std::string lowered(std::string text) {
    // tolower is undefined for negative values, so bytes above 0x7F must pass through unsigned
    // char.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

std::filesystem::path UserDefaults::standardPath() {
    if (const char* file = std::getenv("TILL_USER_DEFAULTS"); file && *file) {
        return file;
    }
    return configHome() / "till" / "UserDefaults.json";
}

UserDefaults& UserDefaults::standardUserDefaults() {
    // Never deleted, so it can still be used while other static objects are being destroyed.
    // Nothing is written at exit; the path is settled by the first call.
    static UserDefaults* store = new UserDefaults(standardPath());
    return *store;
}

UserDefaults::UserDefaults(std::filesystem::path file) : file_(std::move(file)) {
    load();
}

void UserDefaults::load() {
    std::ifstream in(file_, std::ios::binary);
    // With no file to read, stored_ stays the empty object and no file is created.
    if (!in) {
        return;
    }
    std::stringstream text;
    text << in.rdbuf();
    SalvagedObject read = salvageJsonObject(text.str());
    stored_ = std::move(read.members);
    if (read.intact) {
        return;
    }
    log("UserDefaults: " + file_.string() + " is damaged; kept " + std::to_string(stored_.size()) +
        " readable settings, the rest take their defaults");
    // The damaged file must be moved before the write, which would otherwise replace the only copy
    // of it.
    moveAside();
    writeFile(stored_);
}

void UserDefaults::moveAside() {
    auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                     std::chrono::system_clock::now().time_since_epoch())
                     .count();
    std::filesystem::path aside = file_;
    // += adds to the file name itself, giving "UserDefaults.json.corrupt-1700000000" beside the
    // original.
    aside += ".corrupt-" + std::to_string(stamp);
    std::error_code ec;
    std::filesystem::rename(file_, aside, ec);
    if (ec) {
        log("UserDefaults: cannot move the damaged file aside: " + ec.message());
        return;
    }
    log("UserDefaults: damaged file kept as " + aside.string());
}

void UserDefaults::registerDefaults(const json& dictionary) {
    if (!dictionary.is_object()) {
        return;
    }
    std::lock_guard lock(mutex_);
    for (const auto& [key, value] : dictionary.items()) {
        // Registering a key again replaces its earlier default.
        registered_[key] = value;
    }
}

std::optional<json> UserDefaults::objectForKey(const std::string& key) const {
    std::lock_guard lock(mutex_);
    if (auto it = stored_.find(key); it != stored_.end()) {
        // The copy is made under the lock, so later changes do not touch what the caller holds.
        return *it;
    }
    if (auto it = registered_.find(key); it != registered_.end()) {
        return *it;
    }
    return std::nullopt;
}

std::optional<std::string> UserDefaults::stringForKey(const std::string& key) const {
    auto value = objectForKey(key);
    if (!value) {
        return std::nullopt;
    }
    if (value->is_string()) {
        return value->get<std::string>();
    }
    if (value->is_number()) {
        return value->dump();
    }
    return std::nullopt;
}

long UserDefaults::integerForKey(const std::string& key) const {
    auto value = objectForKey(key);
    if (!value) {
        return 0;
    }
    if (value->is_number()) {
        // A fraction is cut off, so the number 12.5 gives 12, while the text "12.5" gives 0.
        return value->get<long>();
    }
    if (value->is_boolean()) {
        return value->get<bool>() ? 1 : 0;
    }
    if (value->is_string()) {
        return wholeNumber(value->get<std::string>()).value_or(0);
    }
    return 0;
}

bool UserDefaults::boolForKey(const std::string& key) const {
    auto value = objectForKey(key);
    if (!value) {
        return false;
    }
    if (value->is_boolean()) {
        return value->get<bool>();
    }
    if (value->is_number()) {
        return value->get<double>() != 0;
    }
    if (value->is_string()) {
        std::string text = lowered(value->get<std::string>());
        // Text is compared, not counted: the number 2 is true, but the text "2" is false.
        return text == "true" || text == "yes" || text == "1";
    }
    return false;
}

void UserDefaults::setObject(const json& value, const std::string& key) {
    std::lock_guard lock(mutex_);
    stored_[key] = value;
}

void UserDefaults::removeObjectForKey(const std::string& key) {
    std::lock_guard lock(mutex_);
    stored_.erase(key);
}

bool UserDefaults::synchronize() {
    json snapshot;
    {
        std::lock_guard lock(mutex_);
        // Copying under the lock keeps the slow disk write outside it. A change made after this
        // point waits for the next synchronize.
        snapshot = stored_;
    }
    return writeFile(snapshot);
}

bool UserDefaults::writeFile(const json& contents) {
    Result<void> written = writeFileAtomically(file_, contents.dump(2) + "\n");
    if (!written) {
        log("UserDefaults: cannot write " + file_.string() + ": " + written.error().description);
        // The values in memory are untouched by a failed write, so a later synchronize can try
        // again.
        return false;
    }
    return true;
}

} // namespace platform
