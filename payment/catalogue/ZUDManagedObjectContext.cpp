/*
 * Undoes an unsaved shelf move before a discarding refresh reloads the product.
 */
#include "payment/catalogue/ZUDManagedObjectContext.h"

#include "payment/catalogue/ZUDProduct.h"
#include "payment/catalogue/ZUDProductShelf.h"

namespace payment::catalogue {

void ZUDManagedObjectContext::refreshObject(const Ptr& object, bool mergeChanges) {
    auto product = std::dynamic_pointer_cast<ZUDProduct>(object);
    if (!mergeChanges && product && !product->isDeleted() && product->shelfRelationChanged()) {
        // A product moved from shelf A to B is taken off B and put back on A. The removal is a
        // separate step because a product with no committed shelf never reaches addProduct, yet
        // must still leave its current shelf.
        if (auto shelf = product->shelf()) {
            shelf->removeProduct(product);
        }
        if (auto committed = product->committedShelf()) {
            committed->addProduct(product);
        }
    }
    ManagedObjectContext::refreshObject(object, mergeChanges);
}

} // namespace payment::catalogue
