/*
 * Holds what is needed to get back to an object's last committed values, in one of two forms per
 * slot: a whole cell in values_, or the ids added and removed since in changes_. set and
 * keepChanges both erase the slot first, so a slot never has both forms. noteLink feeds the second
 * form, and valueAt answers from whichever one the slot has.
 */
#include "payment/catalogue/CommittedValues.h"

#include <algorithm>
#include <utility>

namespace payment::catalogue {

void CommittedValues::set(std::size_t index, const PropertyCell& value) {
    erase(index);
    values_.set(index, value);
}

void CommittedValues::keepChanges(std::size_t index) {
    erase(index);
    changes_.push_back({index, {}, {}});
}

void CommittedValues::noteLink(std::size_t index, const ObjectId& target, bool added) {
    Changes* changes = changesAt(index);
    if (!changes) {
        return;
    }
    // A link undone since the commit leaves no trace.
    ObjectIdSet& undone = added ? changes->removed : changes->added;
    // Opposite steps cancel out: adding T puts it in added, and removing it again erases it there
    // without touching removed.
    if (undone.erase(target) == 0) {
        (added ? changes->added : changes->removed).insert(target);
    }
}

std::optional<PropertyValue> CommittedValues::valueAt(std::size_t index,
                                                      const PropertyCell& current) const {
    if (const PropertyCell* whole = values_.find(index)) {
        return whole->value();
    }
    const Changes* changes = changesAt(index);
    if (!changes) {
        return std::nullopt;
    }
    // Undoes the changes on the current ids: {A, B, C} with C added and D removed gives {A, B, D}.
    // Removed ids go to the end, so the committed order is not restored.
    std::vector<ObjectId> ids;
    for (const ObjectId& id : current.targets()) {
        if (changes->added.count(id) == 0) {
            ids.push_back(id);
        }
    }
    ids.insert(ids.end(), changes->removed.begin(), changes->removed.end());
    return PropertyValue(ToManyValue(std::move(ids)));
}

void CommittedValues::erase(std::size_t index) {
    values_.erase(index);
    std::erase_if(changes_, [index](const Changes& changes) { return changes.index == index; });
}

void CommittedValues::rename(const ObjectIdRenames& renamed) {
    values_.rename(renamed);
    for (Changes& changes : changes_) {
        changes.added.rename(renamed);
        changes.removed.rename(renamed);
    }
}

const CommittedValues::Changes* CommittedValues::changesAt(std::size_t index) const {
    auto found = std::find_if(changes_.begin(), changes_.end(),
                              [index](const Changes& changes) { return changes.index == index; });
    return found == changes_.end() ? nullptr : &*found;
}

CommittedValues::Changes* CommittedValues::changesAt(std::size_t index) {
    return const_cast<Changes*>(std::as_const(*this).changesAt(index));
}

} // namespace payment::catalogue
