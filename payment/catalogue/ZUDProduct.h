/*
 * Declares the product entity, which reads its attributes by key and also serves the image cache
 * through its imageUrl overrides. The one thing it stores itself is the sorted price list, built
 * on demand and dropped on a reset or when the object turns into a fault. Current values, change
 * flags and committed values stand side by side, so that callers can tell what an unsaved edit
 * altered. The colour helpers all derive from the single color attribute.
 */
#pragma once

#include "payment/catalogue/ProductColors.h"
#include "payment/catalogue/ZUDEntity.h"
#include "payment/checkout/ZUDImageCacheProduct.h"

#include <optional>
#include <vector>

namespace payment::catalogue {

// Forward declarations keep the headers of these related entities from including one another; the
// source file includes the full types.
class ZUDPrice;
class ZUDProductShelf;
class ZUDValueAddedTax;

// A catalogue product.
class ZUDProduct : public ManagedObject, public payment::ZUDImageCacheProduct {
public:
    static constexpr const char* kEntityName = "Product";
    static const EntityDescription* entityDescriptionInContext(const ManagedObjectContext* c) {
        return catalogue::entityDescriptionInContext(kEntityName, c);
    }
    using Prices = std::vector<std::shared_ptr<ZUDPrice>>;

    std::optional<long long> identifier() const { return integerValue("identifier"); }
    void setIdentifier(std::optional<long long> v);
    std::optional<long long> availability() const { return integerValue("availability"); }
    void setAvailability(std::optional<long long> v);
    std::optional<long long> color() const { return integerValue("color"); }
    void setColor(std::optional<long long> v);
    // Overrides the image cache's accessor, so the cache and the catalogue read the same
    // attribute.
    std::optional<std::string> imageUrl() const override { return stringValue("imageUrl"); }
    void setImageUrl(const std::optional<std::string>& v) override;
    std::optional<std::string> title() const { return stringValue("title"); }
    void setTitle(std::optional<std::string> v);
    std::optional<long long> order() const { return integerValue("order"); }
    void setOrder(std::optional<long long> v);
    std::optional<long long> stock() const { return integerValue("stock"); }
    void setStock(std::optional<long long> v);
    std::optional<std::string> subtitle() const { return stringValue("subtitle"); }
    void setSubtitle(std::optional<std::string> v);
    std::optional<bool> temporary() const { return boolValue("temporary"); }
    void setTemporary(std::optional<bool> v);
    Prices prices() const;
    std::shared_ptr<ZUDProductShelf> shelf() const;
    void setShelf(const std::shared_ptr<ZUDProductShelf>& shelf);
    std::shared_ptr<ZUDValueAddedTax> valueAddedTax() const;
    void setValueAddedTax(const std::shared_ptr<ZUDValueAddedTax>& vat);

    std::shared_ptr<ZUDPrice> addPriceWithLabel(const std::optional<std::string>& label,
                                                const std::optional<Decimal>& netValue);
    // Drops the sorted list as well, so a reference obtained from sortedPrices before this call is
    // no longer valid.
    void removePrice(const std::shared_ptr<ZUDPrice>& price);
    // By value, ascending; kept until reset.
    const Prices& sortedPrices();
    // Call this after changing the value of a price directly: the cached list keeps the order it
    // was built with. It also ends the life of any reference sortedPrices has returned.
    void resetSortedPrices() { sortedPrices_.reset(); }

    // An unset flag counts as not temporary, and such products stay in the shelf's sorted list.
    bool isTemporaryProduct() const { return temporary().value_or(false); }
    void setIsTemporaryProduct(bool temporary);

    // Tells whether the shelf differs through an unsaved change. ZUDManagedObjectContext asks this
    // before a discarding refresh, to decide whether the product must be moved back.
    bool shelfRelationChanged() const { return valueChangedForKey("shelf"); }
    bool vatRelationChanged() const { return valueChangedForKey("valueAddedTax"); }
    bool imageUrlChanged() const { return valueChangedForKey("imageUrl"); }
    // Null when no shelf was committed, as for a product that had none, so check it before use.
    std::shared_ptr<ZUDProductShelf> committedShelf() const;
    std::shared_ptr<ZUDValueAddedTax> committedVat() const;
    std::optional<std::string> committedImageUrl() const;
    std::optional<long long> committedOrder() const;

    std::string stringForShelfDisplay() const { return stringForShelfDisplay(title()); }
    // Passes the raw attribute on, unset included, and leaves the choice of a fallback to
    // ProductColors.
    platform::ui::Color iconicColor() const { return ProductColors::iconicColor(color()); }
    PatternColor iconicGradientPatternColor() const {
        return ProductColors::iconicGradientPatternColor(color());
    }
    PatternColor iconicSmallGradientPatternColor() const {
        return ProductColors::iconicSmallGradientPatternColor(color());
    }
    void setIconicColor(const std::optional<platform::ui::Color>& colour);
    // Gives 0 for no colour, where color() gives nullopt.
    unsigned colorClass() const;
    void setColorClass(unsigned colorClass);

    static std::shared_ptr<ZUDProduct> productInContext(ManagedObjectContext* context,
                                                        const std::optional<std::string>& title,
                                                        std::optional<long long> identifier);
    // The letter of a tile without a picture: the first character, upper-cased, after leading
    // spaces and tabs; "?" when nothing is left.
    static std::string stringForShelfDisplay(const std::optional<std::string>& text);

protected:
    // The cached list holds shared pointers to the prices, so dropping it here releases them and
    // makes the next use read the relation afresh.
    void didTurnIntoFault() override { resetSortedPrices(); }

private:
    // Kept aside: a catalogue holds an object for every product, and few are shown sorted.
    std::unique_ptr<Prices> sortedPrices_;
};

} // namespace payment::catalogue
