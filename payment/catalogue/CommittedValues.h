#pragma once

#include "payment/catalogue/PropertyRow.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace payment::catalogue {

// The committed values of the slots an object changed since its last commit. A to-many
// relation changed in place keeps the ids added and removed since then instead of a copy of
// its committed ids: a rate names a third of a large catalogue, and each part of a download
// adds to it.
class CommittedValues {
public:
    CommittedValues() = default;
    explicit CommittedValues(PropertyRow values) : values_(std::move(values)) {}

    bool empty() const { return values_.empty() && changes_.empty(); }
    // The slot's whole committed value.
    void set(std::size_t index, const PropertyCell& value);
    // From now on the slot, a to-many relation whose current ids are its committed ones, keeps
    // the ids added and removed since, each told by noteLink: its committed ids are then its
    // current ones without those added and with those removed.
    void keepChanges(std::size_t index);
    // A target added to or removed from the slot; nothing when the slot keeps no changes.
    void noteLink(std::size_t index, const ObjectId& target, bool added);
    // The slot's committed value, worked out from its current one where it keeps changes; none
    // when it had no committed value.
    std::optional<PropertyValue> valueAt(std::size_t index, const PropertyCell& current) const;
    void erase(std::size_t index);

    // Calls visit(id) for each id the committed values name, and each id added or removed.
    template <class Visit> void forEachTarget(Visit&& visit) const {
        values_.forEachTarget(visit);
        for (const Changes& changes : changes_) {
            for (const ObjectIdSet* ids : {&changes.added, &changes.removed}) {
                for (const ObjectId& id : *ids) {
                    visit(id);
                }
            }
        }
    }
    // Gives the ids that a save renamed their permanent form.
    void rename(const ObjectIdRenames& renamed);

private:
    struct Changes {
        std::size_t index = 0;
        ObjectIdSet added;
        ObjectIdSet removed;
    };
    Changes* changesAt(std::size_t index);
    const Changes* changesAt(std::size_t index) const;

    PropertyRow values_;
    // Few: an object has a handful of to-many relations.
    std::vector<Changes> changes_;
};

} // namespace payment::catalogue
