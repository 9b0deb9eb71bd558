/*
 * Builds back-end records from store objects, finds the identifiers they refer to and decides how
 * each object is to be synced. A policy request stores the sync manager, gathers facts about the
 * object and its parents, and leaves the decision to the policy functions. Identifiers come in two
 * kinds: the committed value of the object, and the one obtained from the object or its clean
 * counterpart. Records and policies use the same look-ups, so both see a parent that received its
 * id earlier in the commit.
 */
#include "payment/catalogue/NRVContextSyncManager.h"
#include "payment/catalogue/SyncPolicies.h"
#include "payment/catalogue/ZUDServerSyncManager.h"
#include "payment/webservice/WebServiceErrors.h"

#include <algorithm>

namespace payment::catalogue {

namespace {

std::optional<long long> identifierOf(const ManagedObject::Ptr& object) {
    return object ? object->integerValue("identifier") : std::nullopt;
}

} // namespace

bool attributesChanged(const ManagedObject& object) {
    if (object.isInserted()) {
        return true;
    }
    // The changed values can include relations, so a key counts only if the entity has an
    // attribute of that name and its value really differs. A renamed shelf gives true; one that
    // merely gained a product gives false.
    auto changed = object.changedValues();
    return std::any_of(changed.begin(), changed.end(), [&](const auto& entry) {
        return object.entity().attribute(entry.first) && object.valueChangedForKey(entry.first);
    });
}

// Records.

std::shared_ptr<NRVJSShelf>
ZUDServerSyncManager::jsonShelfFromZUDProductShelf(const ZUDProductShelf& shelf) {
    auto record = std::make_shared<NRVJSShelf>();
    record->setIdentifier(shelf.identifier());
    record->setName(shelf.name());
    record->setOrder(shelf.order());
    return record;
}

// The shelf and rate ids are the ones the back end knows now: a parent made earlier in the
// same commit has its new id only in the clean context.
std::shared_ptr<NRVJSProduct>
ZUDServerSyncManager::jsonProductFromZUDProduct(const ZUDProduct& product,
                                                bool includingPrices) const {
    auto record = NRVJSProduct::productWithTitle(product.title().value_or(""),
                                                 product.subtitle().value_or(""));
    record->setIdentifier(product.identifier());
    record->setColor(product.color());
    record->setAvailability(product.availability());
    auto prices = product.prices();
    // When prices are left out or there are none, the record's price list is not set at all,
    // rather than set to an empty list.
    if (includingPrices && !prices.empty()) {
        std::vector<std::shared_ptr<NRVJSPrice>> records;
        for (const auto& price : prices) {
            records.push_back(jsonPriceFromZUDPrice(*price));
        }
        record->setPrices(records);
    }
    record->setVatId(obtainedIdentifierForObject(product.valueAddedTax()));
    record->setImageUrl(product.imageUrl());
    record->setShelfId(obtainedIdentifierForObject(product.shelf()));
    return record;
}

std::shared_ptr<NRVJSPrice> ZUDServerSyncManager::jsonPriceFromZUDPrice(const ZUDPrice& price) {
    // The amount travels as decimal text; a price without a value is sent as the text of zero.
    auto record = NRVJSPrice::priceWithLabel(price.label().value_or(""),
                                             price.value().value_or(Decimal()).toString());
    record->setIdentifier(price.identifier());
    return record;
}

std::shared_ptr<NRVJSVat> ZUDServerSyncManager::jsonVatFromZUDVat(const ZUDValueAddedTax& vat) {
    auto record = NRVJSVat::vatWithLabel(vat.label().value_or(""), vat.tax().value_or(Decimal()));
    record->setIdentifier(vat.identifier());
    // The store keeps the flag as a number: missing or 0 becomes false, anything else, such as 1,
    // becomes true.
    record->setDefaultVAT(vat.defaultVAT().value_or(0) != 0);
    return record;
}

platform::Error ZUDServerSyncManager::errorForErrorCode(unsigned long code) {
    // An unlisted code such as 7 gets the general message but still appears as 7 in the error.
    const char* message = code == 1   ? "insertion failed"
                          : code == 2 ? "update failed"
                          : code == 3 ? "deletion failed"
                                      : "unknown commit error";
    return cashierWebService::errorWithDomain(kZUDServerSyncErrorDomain, long(code), "Commit error",
                                              message);
}

// Identifiers.

std::optional<long long>
ZUDServerSyncManager::committedIdentifierForObject(const ManagedObject::Ptr& object) {
    if (!object || !object->entity().attribute("identifier")) {
        return std::nullopt;
    }
    // The committed value may be absent, may not be an attribute value, or may not hold a whole
    // number. Each step passes null on, so all of these end as no identifier.
    auto committed = object->committedValueForKey("identifier");
    const auto* value = committed ? std::get_if<AttributeValue>(&*committed) : nullptr;
    const auto* number = value ? std::get_if<long long>(value) : nullptr;
    return number ? std::optional(*number) : std::nullopt;
}

std::optional<long long>
ZUDServerSyncManager::obtainedIdentifierForObject(const ManagedObject::Ptr& object) const {
    if (!object || !object->entity().attribute("identifier")) {
        return std::nullopt;
    }
    // The object's own id wins. A shelf created earlier in the commit has none yet, so if its
    // clean object carries 12, the result is 12. Before a sync manager has been stored, only the
    // own id can be found.
    if (auto own = identifierOf(object)) {
        return own;
    }
    return manager_ ? identifierOf(manager_->cleanObjectForDirtyObject(object)) : std::nullopt;
}

std::optional<long long> ZUDServerSyncManager::committedOrObtainedIdentifierForObject(
    const ManagedObject::Ptr& object) const {
    if (!object) {
        return std::nullopt;
    }
    // The order matters when an id was edited: with 5 committed and 9 set now, this gives 5, while
    // the obtained look-up alone would give 9.
    auto committed = committedIdentifierForObject(object);
    return committed ? committed : obtainedIdentifierForObject(object);
}

// Policies.

NRVContextSyncPolicy
ZUDServerSyncManager::syncManagerSyncPolicyForObject(NRVContextSyncManager& manager,
                                                     const ManagedObject::Ptr& object) {
    // Must come before the policies below, whose id look-ups go through this manager.
    manager_ = &manager;
    if (auto product = std::dynamic_pointer_cast<ZUDProduct>(object)) {
        return policyForProduct(*product);
    }
    if (auto price = std::dynamic_pointer_cast<ZUDPrice>(object)) {
        return policyForPrice(*price);
    }
    if (std::dynamic_pointer_cast<ZUDProductShelf>(object) ||
        std::dynamic_pointer_cast<ZUDValueAddedTax>(object)) {
        return plainSyncPolicy({object->isDeleted(), attributesChanged(*object)});
    }
    // Kinds without a back-end record are never sent; they are only refreshed.
    return NRVContextSyncPolicy::RefreshOnly;
}

NRVContextSyncPolicy ZUDServerSyncManager::policyForProduct(const ZUDProduct& product) const {
    // Looks at the committed shelf, not the current one, so a product moved off a shelf that is
    // being deleted still reports that deletion.
    auto committedShelf = product.committedShelf();
    ProductSyncFacts facts;
    facts.deleting = product.isDeleted();
    facts.committedShelfDeleting = committedShelf && committedShelf->isDeleted();
    facts.inserted = product.isInserted();
    facts.shelfRelationChanged = product.shelfRelationChanged();
    facts.hasIdentifier = product.identifier().has_value();
    // Asks about the current shelf, and is true as soon as a new shelf has its id in the clean
    // context, even if the shelf object itself does not show it yet.
    facts.shelfHasObtainedIdentifier = obtainedIdentifierForObject(product.shelf()).has_value();
    return productSyncPolicy(facts);
}

NRVContextSyncPolicy ZUDServerSyncManager::policyForPrice(const ZUDPrice& price) const {
    auto committedProduct = price.committedProduct();
    PriceSyncFacts facts;
    facts.deleting = price.isDeleted();
    facts.committedProductDeleting = committedProduct && committedProduct->isDeleted();
    // A price can only be created under a product with an id, so this fact tells whether
    // insertPrice would have one to send. It uses the same look-up as that method.
    facts.productKnown = committedOrObtainedIdentifierForObject(price.product()).has_value();
    facts.attributesChanged = attributesChanged(price);
    return priceSyncPolicy(facts);
}

} // namespace payment::catalogue
