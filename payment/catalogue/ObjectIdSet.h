#pragma once

#include "payment/catalogue/ObjectId.h"
#include "payment/catalogue/ObjectIdRenames.h"

#include <compare>
#include <cstddef>
#include <initializer_list>
#include <vector>

namespace payment::catalogue {

// The ids of a to-many relation, kept sorted in one block: a catalogue links every product to
// its shelf, its VAT rate and its prices, and a tree node per link cost more than the id itself.
// Targets mostly arrive in order (new objects count up, rows come by key), so adding one
// usually appends; one added or removed in the middle moves the ids after it, a copy of some
// hundred kilobytes for a rate that names a third of a 100,000-product catalogue.
class ObjectIdSet {
public:
    using const_iterator = std::vector<ObjectId>::const_iterator;

    ObjectIdSet() = default;
    ObjectIdSet(std::initializer_list<ObjectId> ids) : ObjectIdSet(std::vector<ObjectId>(ids)) {}
    // Any order; repeats are kept once.
    explicit ObjectIdSet(std::vector<ObjectId> ids);

    const_iterator begin() const { return ids_.begin(); }
    const_iterator end() const { return ids_.end(); }
    bool empty() const { return ids_.empty(); }
    std::size_t size() const { return ids_.size(); }
    std::size_t count(const ObjectId& id) const;

    // Whether it was added. An id past the last appends.
    bool insert(const ObjectId& id);
    // How many were removed (0 or 1).
    std::size_t erase(const ObjectId& id);
    // Gives the ids that a save renamed their permanent form, in place: a rate that names a
    // third of a large catalogue has a few of its ids renamed by each part of a download.
    // Sorted again only when the new ids break the order.
    void rename(const ObjectIdRenames& renamed);

    auto operator<=>(const ObjectIdSet& other) const = default;
    bool operator==(const ObjectIdSet& other) const = default;

private:
    std::vector<ObjectId> ids_;
};

} // namespace payment::catalogue
