#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

namespace platform {

// The settings store: stored values in a JSON file, and registered defaults that are held for
// the process only and answer where nothing is stored. Changes reach the file on synchronise,
// which writes a complete new file and renames it over the old one, so a crash mid-write
// leaves either the old or the new settings, never half of them.
class UserDefaults {
public:
    // The app's store: the file named by TILL_USER_DEFAULTS when set, else
    // $XDG_CONFIG_HOME/till/UserDefaults.json (~/.config when XDG_CONFIG_HOME is unset).
    static UserDefaults& standardUserDefaults();
    static std::filesystem::path standardPath();

    // Reads the file now. A file that is not a JSON object is moved aside (same name with
    // ".corrupt" and a time stamp), the members it still held intact are kept and written back.
    explicit UserDefaults(std::filesystem::path file);

    // Adds defaults; a key that is already stored keeps its stored value.
    void registerDefaults(const nlohmann::json& dictionary);

    std::optional<nlohmann::json> objectForKey(const std::string& key) const;
    // Text, or a number's decimal text; none for anything else.
    std::optional<std::string> stringForKey(const std::string& key) const;
    // Integers, Booleans (0 or 1), whole-number text; 0 for anything else.
    long integerForKey(const std::string& key) const;
    // Booleans, numbers other than 0, and the texts "true", "yes" and "1" in any case.
    bool boolForKey(const std::string& key) const;

    void setObject(const nlohmann::json& value, const std::string& key);
    void setInteger(long value, const std::string& key) { setObject(value, key); }
    void setBool(bool value, const std::string& key) { setObject(value, key); }
    void removeObjectForKey(const std::string& key);

    // Writes the stored values to the file; false (with a console line) when that failed.
    bool synchronize();

    const std::filesystem::path& path() const { return file_; }

private:
    void load();
    void moveAside();
    bool writeFile(const nlohmann::json& contents);

    std::filesystem::path file_;
    mutable std::mutex mutex_;
    nlohmann::json stored_ = nlohmann::json::object();
    nlohmann::json registered_ = nlohmann::json::object();
};

} // namespace platform
