#pragma once

#include "payment/catalogue/ObjectId.h"

#include <cstddef>
#include <optional>
#include <unordered_map>

namespace payment::catalogue {

// The permanent ids that a save or an early reservation gave to temporary ones. Kept by
// temporary key alone, a pair of numbers an entry: a context numbers its temporary ids across
// all its entities, an id keeps its entity when renamed, and a download's save renames an
// object for every product and price.
class ObjectIdRenames {
public:
    void reserve(std::size_t count) { keys_.reserve(count); }
    void add(const ObjectId& temporary, long long key) { keys_[temporary.key] = key; }
    // Whether the id is temporary and was given a key.
    bool renames(const ObjectId& id) const { return id.temporary && keys_.count(id.key) > 0; }
    // The id's permanent form: the id itself when it is not temporary, none when it was given
    // no key.
    std::optional<ObjectId> permanent(const ObjectId& id) const;

private:
    std::unordered_map<long long, long long> keys_;
};

} // namespace payment::catalogue
