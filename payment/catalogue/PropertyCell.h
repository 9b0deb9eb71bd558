#pragma once

#include "payment/catalogue/StoreValue.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace payment::catalogue {

// One slot of an object's values, kept in 24 bytes: a catalogue holds a slot for every property
// of every product and price, and a PropertyValue takes more than twice that. Numbers, dates,
// amounts, to-one ids and text of up to 20 bytes are kept in place; longer text and the ids of a
// to-many relation are kept aside, the latter only once the relation has a target.
class PropertyCell {
public:
    // A nil attribute.
    PropertyCell() noexcept : kind_(Kind::Nil) {}
    explicit PropertyCell(const PropertyValue& value);
    explicit PropertyCell(const AttributeValue& value);
    explicit PropertyCell(const ToOneValue& target);
    explicit PropertyCell(ToManyValue targets);
    // Text read from a row, kept without passing through a std::string.
    static PropertyCell ofText(std::string_view text);
    static PropertyCell emptyToMany();
    // One nil cell to answer for a slot that holds nothing.
    static const PropertyCell& nil();

    PropertyCell(const PropertyCell& other);
    PropertyCell(PropertyCell&& other) noexcept;
    PropertyCell& operator=(const PropertyCell& other);
    PropertyCell& operator=(PropertyCell&& other) noexcept;
    ~PropertyCell();

    PropertyValue value() const;
    // Nil when the cell holds a relation.
    AttributeValue attribute() const;
    // Held text (a string or object attribute); none for any other kind.
    std::optional<std::string_view> text() const;
    // None when the cell holds no to-one target.
    ToOneValue target() const;
    bool isToMany() const { return kind_ == Kind::Targets; }
    // The ids of a to-many relation; empty for any other kind.
    const ToManyValue& targets() const;
    // The ids of a to-many relation to change in place; null when the cell holds no to-many
    // relation or it has no targets.
    ToManyValue* heldTargets();
    // The ids of a to-many relation, made ready to take one more; a cell of another kind
    // becomes an empty to-many one first.
    ToManyValue& targetsToChange();
    // Nil, no target or no targets.
    bool isEmpty() const;

private:
    enum class Kind : std::uint8_t {
        Nil,
        Integer,
        Boolean,
        Decimal,
        ShortText,
        LongText,
        Date,
        NoTarget,
        Target,
        Targets,
    };
    static constexpr std::size_t kPayload = 20;

    template <class T> T load(std::size_t offset = 0) const;
    template <class T> void store(const T& value, std::size_t offset = 0);
    void setText(std::string_view text);
    void release() noexcept;
    void copyFrom(const PropertyCell& other);
    // The bytes, kind and length as they stand: what they point to is then shared.
    void copyBytes(const PropertyCell& other);

    // Read and written through memcpy, so that each kind lays out its own fields.
    alignas(8) unsigned char payload_[kPayload];
    Kind kind_;
    // The length of short text; whether a to-one target's id is temporary.
    std::uint8_t small_ = 0;
};

static_assert(sizeof(PropertyCell) == 24);

} // namespace payment::catalogue
