#pragma once

#include <compare>
#include <string>

namespace payment::catalogue {

// An entity's name, kept once per process: an id copies and compares a pointer rather than the
// text, and stays small (a catalogue holds ids of every product in several places).
class EntityName {
public:
    EntityName();
    // Implicit on purpose: ids are written with their entity's name.
    EntityName(const std::string& name);
    EntityName(const char* name) : EntityName(std::string(name)) {}

    const std::string& str() const { return *name_; }
    operator const std::string&() const { return *name_; }

    bool operator==(const EntityName& other) const { return name_ == other.name_; }
    std::strong_ordering operator<=>(const EntityName& other) const {
        return name_ == other.name_ ? std::strong_ordering::equal : *name_ <=> *other.name_;
    }

private:
    const std::string* name_;
};

} // namespace payment::catalogue
