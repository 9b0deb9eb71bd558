#pragma once

#include "payment/catalogue/ObjectId.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace payment::catalogue {

// The permanent ids that a save or an early reservation gave to temporary ones, kept by
// temporary key alone: a context numbers its temporary ids across all its entities, and an id
// keeps its entity when renamed. The keys a save renames are those handed out since its oldest
// unsaved object, so they are kept in one block indexed from the lowest: a download's save
// renames an object for every product and price, and looks each up several times.
class ObjectIdRenames {
public:
    void add(const ObjectId& temporary, long long key);
    // Whether the id is temporary and was given a key.
    bool renames(const ObjectId& id) const { return id.temporary && keyOf(id.key) != kNone; }
    // The id's permanent form: the id itself when it is not temporary, none when it was given
    // no key.
    std::optional<ObjectId> permanent(const ObjectId& id) const;

private:
    // Row keys count from 1.
    static constexpr long long kNone = 0;
    long long keyOf(long long temporary) const;

    // keys_[i] is the key given to temporary key first_ + i.
    std::vector<long long> keys_;
    long long first_ = 0;
};

} // namespace payment::catalogue
