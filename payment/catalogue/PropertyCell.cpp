/*
 * Packs a property value into a small tagged cell and unpacks it again. The kind says how the
 * payload bytes are laid out, so each reader checks it before loading and must use the type and
 * offset the writer used. Long text and non-empty to-many ids live on the heap and belong to one
 * cell: copying duplicates them, moving hands over the pointer, and release frees them. Because
 * the copy helpers overwrite the payload without freeing anything, release must come first on a
 * cell that may own memory.
 */
#include "payment/catalogue/PropertyCell.h"

#include <array>
#include <bit>
#include <cstring>

namespace payment::catalogue {

namespace {

// One shared empty collection, so that targets can return a reference even when the cell has none
// of its own.
const ToManyValue& noTargets() {
    static const ToManyValue none;
    return none;
}

// Where the second field of a two-field kind sits: after an 8-byte first field (a pointer, a
// name or a key), or after an amount's 16 bytes of units.
constexpr std::size_t kSecondField = 8;
// Sixteen bytes of units and a four-byte scale fill the 20-byte payload exactly.
constexpr std::size_t kDecimalScale = 16;

} // namespace

// Copying the bytes out avoids reading the payload through a pointer of another type. T must be
// the type that was stored at this offset.
template <class T> T PropertyCell::load(std::size_t offset) const {
    std::array<unsigned char, sizeof(T)> bytes;
    std::memcpy(bytes.data(), payload_ + offset, sizeof(T));
    return std::bit_cast<T>(bytes);
}

template <class T> void PropertyCell::store(const T& value, std::size_t offset) {
    static_assert(std::is_trivially_copyable_v<T>);
    std::memcpy(payload_ + offset, &value, sizeof(T));
}

PropertyCell::PropertyCell(const PropertyValue& value) : PropertyCell() {
    if (const auto* attribute = std::get_if<AttributeValue>(&value)) {
        *this = PropertyCell(*attribute);
    } else if (const auto* target = std::get_if<ToOneValue>(&value)) {
        *this = PropertyCell(*target);
    } else {
        *this = PropertyCell(std::get<ToManyValue>(value));
    }
}

// Starts as Nil, and a value that matches no branch below stays so.
PropertyCell::PropertyCell(const AttributeValue& value) : PropertyCell() {
    std::visit(
        [this](const auto& held) {
            using T = std::decay_t<decltype(held)>;
            if constexpr (std::is_same_v<T, long long>) {
                kind_ = Kind::Integer;
                store(held);
            } else if constexpr (std::is_same_v<T, bool>) {
                kind_ = Kind::Boolean;
                store(held);
            } else if constexpr (std::is_same_v<T, Decimal>) {
                kind_ = Kind::Decimal;
                store(held.units());
                store(held.scale(), kDecimalScale);
            } else if constexpr (std::is_same_v<T, std::string>) {
                setText(held);
            } else if constexpr (std::is_same_v<T, Date>) {
                kind_ = Kind::Date;
                store(held.time_since_epoch().count());
            }
        },
        value);
}

// An unset relation gets a kind of its own rather than Nil, so value can still answer with a
// to-one value instead of a nil attribute.
PropertyCell::PropertyCell(const ToOneValue& target) : kind_(Kind::NoTarget) {
    if (target) {
        kind_ = Kind::Target;
        store(target->entity);
        store(target->key, kSecondField);
        small_ = target->temporary ? 1 : 0;
    }
}

PropertyCell::PropertyCell(ToManyValue targets) : kind_(Kind::Targets) {
    // An empty relation stores a null pointer, which readers must expect under this kind.
    store(targets.empty() ? nullptr : new ToManyValue(std::move(targets)));
}

PropertyCell PropertyCell::ofText(std::string_view text) {
    PropertyCell cell;
    cell.setText(text);
    return cell;
}

PropertyCell PropertyCell::emptyToMany() {
    return PropertyCell(ToManyValue());
}

const PropertyCell& PropertyCell::nil() {
    static const PropertyCell none;
    return none;
}

void PropertyCell::setText(std::string_view text) {
    // Text of 20 bytes still fits in place; 21 bytes go to the heap, with the pointer at offset 0
    // and the length at offset 8. No terminator is kept in either case.
    if (text.size() <= kPayload) {
        kind_ = Kind::ShortText;
        small_ = static_cast<std::uint8_t>(text.size());
        std::memcpy(payload_, text.data(), text.size());
        return;
    }
    kind_ = Kind::LongText;
    char* kept = new char[text.size()];
    std::memcpy(kept, text.data(), text.size());
    store(kept);
    store(text.size(), kSecondField);
}

// Kinds that own heap memory are rebuilt from their contents, as copying the bytes would leave two
// cells freeing the same pointer.
void PropertyCell::copyFrom(const PropertyCell& other) {
    if (other.kind_ == Kind::LongText) {
        setText(*other.text());
    } else if (other.kind_ == Kind::Targets) {
        *this = PropertyCell(other.targets());
    } else {
        copyBytes(other);
    }
}

void PropertyCell::copyBytes(const PropertyCell& other) {
    std::memcpy(payload_, other.payload_, kPayload);
    kind_ = other.kind_;
    small_ = other.small_;
}

// Ending as Nil makes a second call harmless. Deleting the null pointer of an empty relation does
// nothing.
void PropertyCell::release() noexcept {
    if (kind_ == Kind::LongText) {
        delete[] load<char*>();
    } else if (kind_ == Kind::Targets) {
        delete load<ToManyValue*>();
    }
    kind_ = Kind::Nil;
}

PropertyCell::PropertyCell(const PropertyCell& other) : PropertyCell() {
    copyFrom(other);
}

PropertyCell::PropertyCell(PropertyCell&& other) noexcept {
    // Whatever is kept aside changes hands with the bytes that point to it.
    copyBytes(other);
    // The source's destructor now frees nothing.
    other.kind_ = Kind::Nil;
}

PropertyCell& PropertyCell::operator=(const PropertyCell& other) {
    // Without this test, assigning a cell to itself would release its contents before copying
    // them.
    if (this != &other) {
        release();
        copyFrom(other);
    }
    return *this;
}

PropertyCell& PropertyCell::operator=(PropertyCell&& other) noexcept {
    if (this != &other) {
        release();
        copyBytes(other);
        other.kind_ = Kind::Nil;
    }
    return *this;
}

PropertyCell::~PropertyCell() {
    release();
}

AttributeValue PropertyCell::attribute() const {
    switch (kind_) {
    case Kind::Integer:
        return load<long long>();
    case Kind::Boolean:
        return load<bool>();
    case Kind::Decimal:
        return Decimal::fromUnits(load<Decimal::Units>(), load<int>(kDecimalScale));
    case Kind::ShortText:
    case Kind::LongText:
        return std::string(*text());
    case Kind::Date:
        return Date(Date::duration(load<Date::rep>()));
    // Nil and the relation kinds all read as a nil attribute.
    default:
        return {};
    }
}

PropertyValue PropertyCell::value() const {
    switch (kind_) {
    case Kind::NoTarget:
    case Kind::Target:
        return target();
    case Kind::Targets:
        return targets();
    default:
        return attribute();
    }
}

// The view points into the cell or its heap text, so it must not be used after the cell is changed
// or destroyed; short text also moves with the cell.
std::optional<std::string_view> PropertyCell::text() const {
    if (kind_ == Kind::ShortText) {
        return std::string_view(reinterpret_cast<const char*>(payload_), small_);
    }
    if (kind_ == Kind::LongText) {
        return std::string_view(load<const char*>(), load<std::size_t>(kSecondField));
    }
    return std::nullopt;
}

ToOneValue PropertyCell::target() const {
    if (kind_ != Kind::Target) {
        return std::nullopt;
    }
    return ObjectId{load<EntityName>(), load<long long>(kSecondField), small_ != 0};
}

const ToManyValue& PropertyCell::targets() const {
    const ToManyValue* held = kind_ == Kind::Targets ? load<ToManyValue*>() : nullptr;
    return held ? *held : noTargets();
}

ToManyValue* PropertyCell::heldTargets() {
    return kind_ == Kind::Targets ? load<ToManyValue*>() : nullptr;
}

// Storage is allocated here on first need. The reference is good until the cell is assigned to or
// destroyed.
ToManyValue& PropertyCell::targetsToChange() {
    if (kind_ != Kind::Targets) {
        *this = emptyToMany();
    }
    ToManyValue* held = heldTargets();
    if (!held) {
        held = new ToManyValue();
        store(held);
    }
    return *held;
}

bool PropertyCell::isEmpty() const {
    switch (kind_) {
    case Kind::Nil:
    case Kind::NoTarget:
        return true;
    case Kind::Targets:
        // Asks the collection and not the pointer, since one emptied in place stays allocated.
        return targets().empty();
    // Text of no length is still a value, so it does not count as empty.
    default:
        return false;
    }
}

} // namespace payment::catalogue
