#pragma once

#include "payment/catalogue/ZUDEntity.h"

#include <optional>
#include <vector>

namespace payment::catalogue {

class ZUDProduct;

// A shelf of products, with two sorted lists kept until reset.
class ZUDProductShelf : public ManagedObject {
public:
    static constexpr const char* kEntityName = "ProductShelf";
    static const EntityDescription* entityDescriptionInContext(const ManagedObjectContext* c) {
        return catalogue::entityDescriptionInContext(kEntityName, c);
    }
    using Products = std::vector<std::shared_ptr<ZUDProduct>>;

    std::optional<long long> identifier() const { return integerValue("identifier"); }
    void setIdentifier(std::optional<long long> v);
    std::optional<std::string> name() const { return stringValue("name"); }
    void setName(std::optional<std::string> v);
    std::optional<long long> order() const { return integerValue("order"); }
    void setOrder(std::optional<long long> v);
    Products products() const;

    // Moves the product here from the shelf it is on.
    void addProduct(const std::shared_ptr<ZUDProduct>& product);
    void removeProduct(const std::shared_ptr<ZUDProduct>& product);
    std::shared_ptr<ZUDProduct> productWithServerId(std::optional<long long> identifier) const;
    // Products that are not temporary, by title then subtitle in the order of file lists.
    const Products& sortedProducts();
    // The sorted products that have a price.
    const Products& sortedProductsWithPrices();
    void resetSortedProducts();
    bool productsRelationChanged() const;

    static std::shared_ptr<ZUDProductShelf>
    productShelfInContext(ManagedObjectContext* context, const std::optional<std::string>& name,
                          std::optional<long long> identifier);

protected:
    void didTurnIntoFault() override { resetSortedProducts(); }

private:
    std::optional<Products> sortedProducts_;
    std::optional<Products> sortedProductsWithPrices_;
};

} // namespace payment::catalogue
