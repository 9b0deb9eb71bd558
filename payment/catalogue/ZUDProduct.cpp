/*
 * Implements the product's attributes and relations over the keyed storage of ManagedObject,
 * together with its cached price order, its committed values and its tile letter. Adding or
 * removing a price goes through the product, which drops the cached order so that the next
 * sortedPrices call rebuilds it. The committed getters read the stored state beside the current
 * one, which lets the context put a moved product back on its shelf.
 */
#include "payment/catalogue/ZUDProduct.h"

#include "payment/catalogue/ZUDPrice.h"
#include "payment/catalogue/ZUDProductShelf.h"
#include "payment/catalogue/ZUDValueAddedTax.h"

#include <unicode/unistr.h>

#include <algorithm>

namespace payment::catalogue {

void ZUDProduct::setIdentifier(std::optional<long long> v) {
    setOptional("identifier", v);
}
void ZUDProduct::setAvailability(std::optional<long long> v) {
    setOptional("availability", v);
}
void ZUDProduct::setColor(std::optional<long long> v) {
    setOptional("color", v);
}
void ZUDProduct::setImageUrl(const std::optional<std::string>& v) {
    setOptional("imageUrl", v);
}
void ZUDProduct::setTitle(std::optional<std::string> v) {
    setOptional("title", v);
}
void ZUDProduct::setOrder(std::optional<long long> v) {
    setOptional("order", v);
}
void ZUDProduct::setStock(std::optional<long long> v) {
    setOptional("stock", v);
}
void ZUDProduct::setSubtitle(std::optional<std::string> v) {
    setOptional("subtitle", v);
}
void ZUDProduct::setTemporary(std::optional<bool> v) {
    setOptional("temporary", v);
}

ZUDProduct::Prices ZUDProduct::prices() const {
    return toManyAs<ZUDPrice>("prices");
}

std::shared_ptr<ZUDProductShelf> ZUDProduct::shelf() const {
    return toOneAs<ZUDProductShelf>("shelf");
}

void ZUDProduct::setShelf(const std::shared_ptr<ZUDProductShelf>& shelf) {
    setToOne("shelf", shelf);
}

std::shared_ptr<ZUDValueAddedTax> ZUDProduct::valueAddedTax() const {
    return toOneAs<ZUDValueAddedTax>("valueAddedTax");
}

void ZUDProduct::setValueAddedTax(const std::shared_ptr<ZUDValueAddedTax>& vat) {
    setToOne("valueAddedTax", vat);
}

// The new price joins the relation before the cached order is dropped, so the next sorted list
// includes it. Without a context nothing is added and nullptr is returned.
std::shared_ptr<ZUDPrice> ZUDProduct::addPriceWithLabel(const std::optional<std::string>& label,
                                                        const std::optional<Decimal>& netValue) {
    auto price = ZUDPrice::priceInContext(managedObjectContext(), label, netValue);
    if (price) {
        addToMany("prices", price);
    }
    resetSortedPrices();
    return price;
}

void ZUDProduct::removePrice(const std::shared_ptr<ZUDPrice>& price) {
    resetSortedPrices();
    removeFromMany("prices", price);
}

// Builds the list on first use and keeps it. The returned reference is valid until the next reset,
// so do not hold it across addPriceWithLabel or removePrice.
const ZUDProduct::Prices& ZUDProduct::sortedPrices() {
    if (!sortedPrices_) {
        Prices sorted = prices();
        std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
            auto left = a->value();
            auto right = b->value();
            // Prices without a value come first, and equal ones keep their relation order. For 5,
            // none and 3 the result is none, 3, 5. Two missing values compare as equal, which the
            // sort needs for a consistent order.
            return right && (!left || *left < *right);
        });
        sortedPrices_ = std::make_unique<Prices>(std::move(sorted));
    }
    return *sortedPrices_;
}

// An unset flag reads as false, so setting false on it writes nothing and leaves the attribute
// unset. Skipping equal values avoids touching the object without need.
void ZUDProduct::setIsTemporaryProduct(bool temporary) {
    if (isTemporaryProduct() != temporary) {
        setTemporary(temporary);
    }
}

std::shared_ptr<ZUDProductShelf> ZUDProduct::committedShelf() const {
    return std::dynamic_pointer_cast<ZUDProductShelf>(committedToOne("shelf"));
}

std::shared_ptr<ZUDValueAddedTax> ZUDProduct::committedVat() const {
    return std::dynamic_pointer_cast<ZUDValueAddedTax>(committedToOne("valueAddedTax"));
}

// The committed value is unwrapped in steps: it may be absent, may be a relation instead of an
// attribute, or may hold another type. Each of these gives nullopt instead of an exception.
std::optional<std::string> ZUDProduct::committedImageUrl() const {
    std::optional<PropertyValue> committed = committedValueForKey("imageUrl");
    const auto* value = committed ? std::get_if<AttributeValue>(&*committed) : nullptr;
    const auto* text = value ? std::get_if<std::string>(value) : nullptr;
    return text ? std::optional<std::string>(*text) : std::nullopt;
}

std::optional<long long> ZUDProduct::committedOrder() const {
    std::optional<PropertyValue> committed = committedValueForKey("order");
    const auto* value = committed ? std::get_if<AttributeValue>(&*committed) : nullptr;
    const auto* number = value ? std::get_if<long long>(value) : nullptr;
    return number ? std::optional<long long>(*number) : std::nullopt;
}

void ZUDProduct::setIconicColor(const std::optional<platform::ui::Color>& colour) {
    setColorClass(ProductColors::colorClassForBaseColor(colour));
}

// Class 0 stands for no colour: an unset, zero or negative value gives 0, while 3 gives 3.
// setColorClass mirrors this by storing 0 as unset.
unsigned ZUDProduct::colorClass() const {
    long long value = color().value_or(0);
    return value >= 1 ? static_cast<unsigned>(value) : 0;
}

void ZUDProduct::setColorClass(unsigned colorClass) {
    setColor(colorClass == 0 ? std::nullopt : std::optional<long long>(colorClass));
}

// The product starts without a shelf, prices or tax; the caller links these. A null context gives
// nullptr.
std::shared_ptr<ZUDProduct> ZUDProduct::productInContext(ManagedObjectContext* context,
                                                         const std::optional<std::string>& title,
                                                         std::optional<long long> identifier) {
    auto product = context ? context->insertNew<ZUDProduct>(kEntityName) : nullptr;
    if (product) {
        product->setTitle(title);
        product->setIdentifier(identifier);
    }
    return product;
}

std::string ZUDProduct::stringForShelfDisplay(const std::optional<std::string>& text) {
    std::string trimmed = text.value_or("");
    size_t start = trimmed.find_first_not_of(" \t");
    size_t end = trimmed.find_last_not_of(" \t");
    // Tested before substr, because a start of npos would make substr throw.
    if (start == std::string::npos) {
        return "?";
    }
    trimmed = trimmed.substr(start, end - start + 1);
    icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(trimmed);
    // Takes a whole code point, so a character outside the 16-bit range is not cut in half.
    // Upper-casing may lengthen it: "ß" becomes "SS", while " tea" gives "T".
    icu::UnicodeString first(unicode.char32At(0));
    std::string letter;
    first.toUpper().toUTF8String(letter);
    return letter;
}

} // namespace payment::catalogue
