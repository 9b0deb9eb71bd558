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
    // Every entry that parses; an entry that does not is skipped to the end of the line it
    // starts on, and the first such line is told through `firstBadLine`.
    static StringsTable parseSalvaging(std::string_view text, std::optional<size_t>* firstBadLine);
    // The same from a file (a missing one is an empty table); `problem` names the file and the
    // line.
    static StringsTable loadSalvaging(const std::filesystem::path& file,
                                      std::optional<Error>* problem);

    std::optional<std::string> find(const std::string& key) const;
    size_t size() const { return entries_.size(); }

private:
    std::map<std::string, std::string> entries_;
};

} // namespace platform
