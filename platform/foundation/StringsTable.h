#pragma once

#include "platform/foundation/Result.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// One localized strings table: lines of the form "key" = "value"; with /* */ and // comments
// and the escapes \" \\ \n \r \t and \UXXXX (\uXXXX) in keys and values.
class StringsTable {
public:
    StringsTable() = default;

    static Result<StringsTable> parse(std::string_view text);
    // A missing file is an empty table; a file that does not parse is an error.
    static Result<StringsTable> load(const std::filesystem::path& file);

    std::optional<std::string> find(const std::string& key) const;
    size_t size() const { return entries_.size(); }

private:
    std::map<std::string, std::string> entries_;
};

} // namespace platform
