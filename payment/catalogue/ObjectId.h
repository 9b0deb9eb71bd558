#pragma once

#include "payment/catalogue/EntityName.h"

#include <compare>
#include <cstddef>
#include <functional>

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

// For maps of objects by id where order plays no part. Two ids seldom share a key: the entity
// name is left out, so that a look-up hashes no text.
struct ObjectIdHash {
    size_t operator()(const ObjectId& id) const {
        return std::hash<long long>()(id.key) * 2 + static_cast<size_t>(id.temporary);
    }
};

} // namespace payment::catalogue
