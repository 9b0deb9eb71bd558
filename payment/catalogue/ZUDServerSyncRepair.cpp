/*
 * Brings local catalogue links in line with an answer of the back end, and looks for a record that
 * an earlier insertion may already have made there. The repair half takes ids out of the answer
 * and links a product to its shelf and rate, or a price to its product, through the clean objects
 * the manager finds. The search half reads the catalogue and compares content; a match ends in the
 * completion with that record as the answer, no match leads on to the insertion. Both entry points
 * store the manager in `manager_` first, because the helpers and callbacks read it from there.
 */
#include "payment/catalogue/IdentifierFetches.h"
#include "payment/catalogue/NRVContextSyncManager.h"
#include "payment/catalogue/ZUDServerSyncManager.h"
#include "payment/checkout/ZUDResourceManager.h"
#include "payment/webservice/NRVCashierWebService.h"

namespace payment::catalogue {

namespace {

using Error = std::optional<platform::Error>;

// A whole-number id of the answer; none when the key is missing or holds something else. The
// records write 0 for a missing rate, which names no rate either.
std::optional<long long> answeredId(const ServerAnswer& answer, const std::string& key) {
    auto found = answer.find(key);
    const Json* json = found == answer.end() ? nullptr : found->second.json();
    // An id written as text ("3") or with a fraction part (3.0) is no integer to the JSON library
    // and gives none.
    if (!json || !json->is_number_integer()) {
        return std::nullopt;
    }
    long long id = json->get<long long>();
    return id == 0 ? std::nullopt : std::optional(id);
}

// None for a missing object as well as for one without an identifier; either compares unequal to a
// known id, so an unlinked object counts as needing repair.
std::optional<long long> identifierOf(const ManagedObject::Ptr& object) {
    return object ? object->integerValue("identifier") : std::nullopt;
}

} // namespace

void ZUDServerSyncManager::syncManagerEnsureIntegrityOfRelationshipsOfCleanObject(
    NRVContextSyncManager& manager, const ManagedObject::Ptr& cleanObject,
    const std::optional<ServerAnswer>& answer) {
    // Kept by address and used again in the callbacks of a later search, so the manager has to
    // outlive them.
    manager_ = &manager;
    if (!cleanObject || !answer) {
        return;
    }
    if (auto product = std::dynamic_pointer_cast<ZUDProduct>(cleanObject)) {
        repairProduct(*product, *answer);
    } else if (auto price = std::dynamic_pointer_cast<ZUDPrice>(cleanObject)) {
        repairPrice(*price, *answer);
    }
}

// An answer without a rate leaves the product's rate as it is: the back end may leave the
// rate out of an answer, and clearing it would lose the merchant's choice.
void ZUDServerSyncManager::repairProduct(ZUDProduct& product, const ServerAnswer& answer) {
    auto shelfId = answeredId(answer, "shelfId");
    // With 5 in the answer and shelf 3 linked, shelf 5 is looked up; with 3 in both, nothing is
    // touched.
    if (shelfId && shelfId != identifierOf(product.shelf())) {
        auto shelf = std::dynamic_pointer_cast<ZUDProductShelf>(
            manager_->cleanObjectOfEntityType(ZUDEntityTypeProductShelf, shelfId));
        // When no clean shelf has the id, the product keeps the shelf it has instead of losing it.
        if (shelf) {
            product.setShelf(shelf);
        }
    }
    auto vatId = answeredId(answer, "vatId");
    if (vatId && vatId != identifierOf(product.valueAddedTax())) {
        auto vat = std::dynamic_pointer_cast<ZUDValueAddedTax>(
            manager_->cleanObjectOfEntityType(ZUDEntityTypeValueAddedTax, vatId));
        if (vat) {
            product.setValueAddedTax(vat);
        }
    }
}

// The link changes only when the lookup yields a product, so a price is not left without one here.
void ZUDServerSyncManager::repairPrice(ZUDPrice& price, const ServerAnswer& answer) {
    auto productId = answeredId(answer, "productId");
    if (productId && productId == identifierOf(price.product())) {
        return;
    }
    auto product = std::dynamic_pointer_cast<ZUDProduct>(
        manager_->cleanObjectOfEntityType(ZUDEntityTypeProduct, productId));
    if (product) {
        price.setProduct(product);
    }
}

void ZUDServerSyncManager::syncManagerReconcileInsertionOfObject(
    NRVContextSyncManager& manager, const ManagedObject::Ptr& object,
    ServerAnswerCompletion completion) {
    manager_ = &manager;
    auto self = shared_from_this();
    // The insertion is sent only after the search found no match, so a record whose answer got
    // lost is not made twice. Capturing `self` keeps this object alive until the search has ended.
    findCreatedRecord(object, completion, [self, object, completion] {
        self->syncManagerSyncInsertionOfNewObject(*self->manager_, object, completion);
    });
}

// Reads the back end's catalogue for a record that matches the object and that no confirmed
// object of this till stands for yet.
void ZUDServerSyncManager::findCreatedRecord(const ManagedObject::Ptr& object,
                                             ServerAnswerCompletion found,
                                             std::function<void()> notFound) {
    auto self = shared_from_this();
    // Keeps equal entries apart: a record whose id a clean object already holds belongs to that
    // object, so a second "Tea" is not matched with the record of the first.
    auto unknown = [self](long type, std::optional<long long> id) {
        return !self->manager_->cleanObjectOfEntityType(type, id);
    };
    // Rates have a request of their own; shelves, products and prices are all searched in the
    // shelf details further down.
    if (auto vat = std::dynamic_pointer_cast<ZUDValueAddedTax>(object)) {
        auto sent = jsonVatFromZUDVat(*vat);
        webService().getVatsWithCompletionBlock([=](auto vats, const Error& error) {
            // A failed read does not show whether the record exists, so it ends with the error and
            // not with `notFound`, which could insert a duplicate.
            if (error) {
                return found(std::nullopt, error);
            }
            for (const auto& candidate : vats.value_or(typename decltype(vats)::value_type{})) {
                if (candidate->label() == sent->label() && candidate->tax() == sent->tax() &&
                    unknown(ZUDEntityTypeValueAddedTax, candidate->identifier())) {
                    return found(candidate->dictRepresentation(), std::nullopt);
                }
            }
            notFound();
        });
        return;
    }
    // The casts decide which comparisons in the callback can match. The values to compare are read
    // here, before the request goes out, and not from the managed object when the answer arrives.
    auto product = std::dynamic_pointer_cast<ZUDProduct>(object);
    auto shelf = std::dynamic_pointer_cast<ZUDProductShelf>(object);
    auto price = std::dynamic_pointer_cast<ZUDPrice>(object);
    std::shared_ptr<NRVJSProduct> sentProduct =
        product ? jsonProductFromZUDProduct(*product, false) : nullptr;
    std::optional<std::string> name = shelf ? shelf->name() : std::nullopt;
    std::shared_ptr<NRVJSPrice> sentPrice = price ? jsonPriceFromZUDPrice(*price) : nullptr;
    std::optional<long long> priceProduct =
        price ? committedOrObtainedIdentifierForObject(price->product()) : std::nullopt;
    std::optional<std::string> picture = product ? product->imageUrl() : std::nullopt;
    webService().getShelfDetailsForIds(std::nullopt, [=](auto shelves, const Error& error) {
        if (error) {
            return found(std::nullopt, error);
        }
        for (const auto& candidate : shelves.value_or(typename decltype(shelves)::value_type{})) {
            if (shelf && candidate->name() == name &&
                unknown(ZUDEntityTypeProductShelf, candidate->identifier())) {
                return found(candidate->dictRepresentation(), std::nullopt);
            }
            for (const auto& made : candidate->products()) {
                // A missing subtitle equals an empty one. The shelf has to match too, while rate
                // and prices take no part in the comparison.
                bool sameProduct =
                    sentProduct && made->title() == sentProduct->title() &&
                    made->subtitle().value_or("") == sentProduct->subtitle().value_or("") &&
                    candidate->identifier() == sentProduct->shelfId() &&
                    unknown(ZUDEntityTypeProduct, made->identifier());
                if (sameProduct) {
                    // The record takes the id of the shelf it was listed under before it becomes
                    // an answer.
                    made->setShelfId(candidate->identifier());
                    // A picture still under a temporary URL goes to the image sync, which is
                    // handed the completion; it is therefore not called here.
                    if (ZUDResourceManager::isTemporaryUrlString(picture.value_or(""))) {
                        return self->syncImageWithImageUrlString(*picture, made, found);
                    }
                    return found(made->dictRepresentation(), std::nullopt);
                }
                // Prices are compared only within the product the price belongs to, as the same
                // label and amount may occur under others.
                if (!sentPrice || made->identifier() != priceProduct) {
                    continue;
                }
                for (const auto& madePrice : made->prices()) {
                    if (madePrice->label().value_or("") == sentPrice->label().value_or("") &&
                        madePrice->decimalValue() == sentPrice->decimalValue() &&
                        unknown(ZUDEntityTypePrice, madePrice->identifier())) {
                        madePrice->setProductId(priceProduct);
                        return found(madePrice->dictRepresentation(), std::nullopt);
                    }
                }
            }
        }
        // Reached only when no candidate matched: each match returns from the whole block, so
        // `found` and `notFound` do not both run.
        notFound();
    });
}

} // namespace payment::catalogue
