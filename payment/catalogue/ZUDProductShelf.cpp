/*
 * Keeps a shelf's products and two sorted views of them, both built on first use. The priced view
 * is filtered from the sorted one and takes over its order, so the two are always reset together.
 * addProduct and removeProduct change the relation and then reset the views, which is why moves
 * between shelves should go through them. A product joining a shelf first leaves its current one,
 * so that shelf's views are reset too.
 */
#include "payment/catalogue/ZUDProductShelf.h"

#include "payment/catalogue/TextFolding.h"
#include "payment/catalogue/ZUDProduct.h"

#include <algorithm>

namespace payment::catalogue {

namespace {

// A missing text sorts before a present one: with only b set the result is 0 - 1 = -1, and with
// both missing it is 0.
int compareOptional(const std::optional<std::string>& a, const std::optional<std::string>& b) {
    if (!a || !b) {
        return static_cast<int>(a.has_value()) - static_cast<int>(b.has_value());
    }
    return TextFolding::localizedStandardCompare(*a, *b);
}

} // namespace

void ZUDProductShelf::setIdentifier(std::optional<long long> v) {
    setOptional("identifier", v);
}
void ZUDProductShelf::setName(std::optional<std::string> v) {
    setOptional("name", v);
}
void ZUDProductShelf::setOrder(std::optional<long long> v) {
    setOptional("order", v);
}

ZUDProductShelf::Products ZUDProductShelf::products() const {
    return toManyAs<ZUDProduct>("products");
}

// Also works when the product is already on this shelf: it is removed and added again. A null
// product is ignored.
void ZUDProductShelf::addProduct(const std::shared_ptr<ZUDProduct>& product) {
    if (!product) {
        return;
    }
    if (auto current = product->shelf()) {
        current->removeProduct(product);
    }
    addToMany("products", product);
    resetSortedProducts();
}

void ZUDProductShelf::removeProduct(const std::shared_ptr<ZUDProduct>& product) {
    if (!product) {
        return;
    }
    removeFromMany("products", product);
    resetSortedProducts();
}

// Searches the whole relation, temporary products included, and returns the first match.
std::shared_ptr<ZUDProduct>
ZUDProductShelf::productWithServerId(std::optional<long long> identifier) const {
    // Without this check a missing identifier would match the first product that has none, since
    // two empty optionals compare equal.
    if (!identifier) {
        return nullptr;
    }
    for (const auto& product : products()) {
        if (product->identifier() == identifier) {
            return product;
        }
    }
    return nullptr;
}

// Leaves out temporary products. The subtitle decides only between equal titles, and full ties
// keep the relation's order. A title changed later does not move its product until the list is
// reset.
const ZUDProductShelf::Products& ZUDProductShelf::sortedProducts() {
    if (!sortedProducts_) {
        Products listed;
        for (const auto& product : products()) {
            if (!product->isTemporaryProduct()) {
                listed.push_back(product);
            }
        }
        std::stable_sort(listed.begin(), listed.end(), [](const auto& a, const auto& b) {
            int byTitle = compareOptional(a->title(), b->title());
            return byTitle != 0 ? byTitle < 0 : compareOptional(a->subtitle(), b->subtitle()) < 0;
        });
        sortedProducts_ = std::move(listed);
    }
    return *sortedProducts_;
}

const ZUDProductShelf::Products& ZUDProductShelf::sortedProductsWithPrices() {
    if (!sortedProductsWithPrices_) {
        Products priced;
        for (const auto& product : sortedProducts()) {
            // Counting the ids is enough here, so the price objects are not requested.
            if (!product->toManyIds("prices").empty()) {
                priced.push_back(product);
            }
        }
        sortedProductsWithPrices_ = std::move(priced);
    }
    return *sortedProductsWithPrices_;
}

// Ends the life of the references both getters have returned, so fetch the lists again after
// adding or removing a product.
void ZUDProductShelf::resetSortedProducts() {
    sortedProducts_.reset();
    sortedProductsWithPrices_.reset();
}

bool ZUDProductShelf::productsRelationChanged() const {
    return changedValues().count("products") > 0;
}

// Returns nullptr without a context; otherwise the new shelf starts with just the name and
// identifier given, and its order is left for the caller to set.
std::shared_ptr<ZUDProductShelf>
ZUDProductShelf::productShelfInContext(ManagedObjectContext* context,
                                       const std::optional<std::string>& name,
                                       std::optional<long long> identifier) {
    auto shelf = context ? context->insertNew<ZUDProductShelf>(kEntityName) : nullptr;
    if (shelf) {
        shelf->setName(name);
        shelf->setIdentifier(identifier);
    }
    return shelf;
}

} // namespace payment::catalogue
