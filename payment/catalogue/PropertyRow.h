#pragma once

#include "payment/catalogue/PropertyCell.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace payment::catalogue {

// Which slots of a row: bit i stands for the entity's property i.
using PropertyMask = std::uint64_t;

inline PropertyMask propertyBit(std::size_t index) {
    return PropertyMask{1} << index;
}

// Slots 0 to count - 1.
inline PropertyMask firstSlots(std::size_t count) {
    return count >= std::numeric_limits<PropertyMask>::digits ? ~PropertyMask{0}
                                                              : propertyBit(count) - 1;
}

// The values of one object, one slot per property of its entity (EntityDescription's order),
// and which slots hold a value: a stored object's to-many relations are read on first use, and
// the committed values of an object are kept only for the slots it changed. Compact on purpose:
// a catalogue holds a row for every product, price and shelf.
class PropertyRow {
public:
    PropertyRow() = default;
    // Slots made elsewhere (a row read from the store), `held` naming those that hold a value.
    PropertyRow(std::vector<PropertyCell> values, PropertyMask held)
        : values_(std::move(values)), held_(held) {}

    bool holds(std::size_t index) const { return (held_ & propertyBit(index)) != 0; }
    bool empty() const { return held_ == 0; }
    PropertyMask held() const { return held_; }
    // Null when the slot holds nothing.
    const PropertyCell* find(std::size_t index) const;
    PropertyCell* find(std::size_t index);
    PropertyCell& set(std::size_t index, PropertyCell value);
    void erase(std::size_t index);

    // Calls visit(index, value) for each slot that holds a value, in slot order.
    template <class Visit> void forEach(Visit&& visit) {
        for (std::size_t i = 0; i < values_.size(); ++i) {
            if (holds(i)) {
                visit(i, values_[i]);
            }
        }
    }
    template <class Visit> void forEach(Visit&& visit) const {
        for (std::size_t i = 0; i < values_.size(); ++i) {
            if (holds(i)) {
                visit(i, values_[i]);
            }
        }
    }
    // Calls visit(id) for each id its relations name.
    template <class Visit> void forEachTarget(Visit&& visit) const {
        forEach([&](std::size_t, const PropertyCell& value) {
            if (ToOneValue target = value.target()) {
                visit(*target);
            }
            for (const ObjectId& id : value.targets()) {
                visit(id);
            }
        });
    }
    // Gives the ids that a save renamed their permanent form.
    void rename(const ObjectIdRenames& renamed);

private:
    std::vector<PropertyCell> values_;
    PropertyMask held_ = 0;
};

} // namespace payment::catalogue
