#pragma once

#include "payment/catalogue/EntityName.h"

#include <compare>

namespace payment::catalogue {

// Which row an object is: its entity and a key. A temporary id names an object inserted in a
// context and not saved yet; saving gives it a permanent one (the row's key).
struct ObjectId {
    EntityName entity;
    long long key = 0;
    bool temporary = false;

    auto operator<=>(const ObjectId&) const = default;
    bool operator==(const ObjectId&) const = default;
};

} // namespace payment::catalogue
