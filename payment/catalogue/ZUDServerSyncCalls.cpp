/*
 * Sends inserted, changed and deleted catalogue objects to the back end and reports each outcome
 * through a completion. Three entry points pick a handler by the object's dynamic type; the
 * handler builds a record, calls the web service and turns the reply into an answer dictionary or
 * an error. Product pictures travel separately: the product is stored first, then its cached
 * picture is uploaded under the server id. The entry points share the remembered sync manager,
 * which the identifier look-ups need, and the set of pictures still waiting for an upload.
 */
#include "payment/catalogue/NRVContextSyncManager.h"
#include "payment/catalogue/ZUDServerSyncManager.h"
#include "payment/checkout/ZUDResourceManager.h"
#include "payment/webservice/NRVCashierWebService.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/foundation/Log.h"

namespace payment::catalogue {

namespace {

using Error = std::optional<platform::Error>;

// A record's answer as the sync manager takes it; an empty answer without an error fails with
// the commit error of `code`.
template <class Record> auto answering(ServerAnswerCompletion completion, unsigned long code) {
    return [completion, code](std::shared_ptr<Record> record, const Error& error) {
        if (error || !record) {
            completion(std::nullopt, error ? error : ZUDServerSyncManager::errorForErrorCode(code));
            return;
        }
        completion(record->dictRepresentation(), std::nullopt);
    };
}

// A deletion is only done when the back end says so.
auto deleting(ServerDeletionCompletion completion) {
    // The flag is taken as auto so that one adapter fits every delete call, whatever type its
    // reply uses, as long as it tests as true or false.
    return [completion](auto done, const Error& error) {
        if (error || !done) {
            completion(error ? error : ZUDServerSyncManager::errorForErrorCode(3));
            return;
        }
        completion(std::nullopt);
    };
}

} // namespace

void ZUDServerSyncManager::syncManagerSyncInsertionOfNewObject(NRVContextSyncManager& manager,
                                                               const ManagedObject::Ptr& object,
                                                               ServerAnswerCompletion completion) {
    // Must be set before dispatching: insertProduct and insertPrice look up ids of parents through
    // this manager. It is a plain pointer that stays set after the call and does not keep the
    // manager alive.
    manager_ = &manager;
    if (auto shelf = std::dynamic_pointer_cast<ZUDProductShelf>(object)) {
        insertShelf(*shelf, std::move(completion));
    } else if (auto product = std::dynamic_pointer_cast<ZUDProduct>(object)) {
        insertProduct(*product, std::move(completion));
    } else if (auto price = std::dynamic_pointer_cast<ZUDPrice>(object)) {
        insertPrice(*price, std::move(completion));
    } else if (auto vat = std::dynamic_pointer_cast<ZUDValueAddedTax>(object)) {
        insertVat(*vat, std::move(completion));
    } else {
        // Other kinds cannot be inserted on the back end. The error is posted to the main queue,
        // so the completion does not run inside this call.
        platform::mainQueue().async(
            [completion] { completion(std::nullopt, errorForErrorCode(1)); });
    }
}

void ZUDServerSyncManager::insertShelf(const ZUDProductShelf& shelf,
                                       ServerAnswerCompletion completion) {
    // Only the name goes out with the create call, and a missing name is sent as empty text.
    webService().createShelfWithName(shelf.name().value_or(""),
                                     answering<NRVJSShelf>(std::move(completion), 1));
}

// The product is made without its picture; a local picture is uploaded once the product has
// its server id.
void ZUDServerSyncManager::insertProduct(const ZUDProduct& product,
                                         ServerAnswerCompletion completion) {
    // Prices are left out because a new price is an object of its own and reaches the back end
    // through insertPrice.
    auto record = jsonProductFromZUDProduct(product, false);
    std::optional<std::string> picture = product.imageUrl();
    if (picture && !picture->empty()) {
        record->setImageUrl(std::string());
    }
    // The callback holds this shared pointer so that the manager is still there when the answer
    // comes. It requires the manager to be owned by a shared_ptr; otherwise shared_from_this
    // throws.
    auto self = shared_from_this();
    webService().createProduct(
        record, obtainedIdentifierForObject(product.shelf()),
        [self, picture, completion](std::shared_ptr<NRVJSProduct> created, const Error& error) {
            if (error || !created) {
                completion(std::nullopt, error ? error : errorForErrorCode(1));
            } else if (picture && !picture->empty()) {
                // The completion is handed on here and called by the upload instead, so each path
                // through this callback calls it once.
                self->syncImageWithImageUrlString(*picture, created, completion);
            } else {
                completion(created->dictRepresentation(), std::nullopt);
            }
        });
}

void ZUDServerSyncManager::insertPrice(const ZUDPrice& price, ServerAnswerCompletion completion) {
    auto product = price.product();
    auto productRecord =
        product ? jsonProductFromZUDProduct(*product, true) : std::make_shared<NRVJSProduct>();
    // Prefers the committed id and falls back to the one found through the clean context. A
    // product made earlier in the same commit has no id of its own yet; if its clean object has
    // 42, the price is created under 42. A price without a product sends an empty product record
    // with no id.
    std::optional<long long> productId = committedOrObtainedIdentifierForObject(product);
    productRecord->setIdentifier(productId);
    webService().createPrice(
        jsonPriceFromZUDPrice(price), productRecord,
        [completion, productId](std::shared_ptr<NRVJSPrice> created, const Error& error) {
            if (created) {
                // Has to happen before the record becomes a dictionary, so that the answer names
                // the product the price was created under.
                created->setProductId(productId);
            }
            // The adapter is called directly and deals with both an error and an empty record,
            // which is why the step above only needs to guard against null.
            answering<NRVJSPrice>(completion, 1)(created, error);
        });
}

void ZUDServerSyncManager::insertVat(const ZUDValueAddedTax& vat,
                                     ServerAnswerCompletion completion) {
    webService().createVat(jsonVatFromZUDVat(vat), answering<NRVJSVat>(std::move(completion), 1));
}

void ZUDServerSyncManager::syncManagerSyncChangesOfObject(NRVContextSyncManager& manager,
                                                          const ManagedObject::Ptr& object,
                                                          ServerAnswerCompletion completion) {
    // Stored first because changeShelf and the building of product records read it.
    manager_ = &manager;
    if (auto shelf = std::dynamic_pointer_cast<ZUDProductShelf>(object)) {
        changeShelf(shelf, std::move(completion));
    } else if (auto product = std::dynamic_pointer_cast<ZUDProduct>(object)) {
        changeProduct(*product, std::move(completion));
    } else if (auto price = std::dynamic_pointer_cast<ZUDPrice>(object)) {
        webService().updatePrice(jsonPriceFromZUDPrice(*price),
                                 answering<NRVJSPrice>(std::move(completion), 2));
    } else if (auto vat = std::dynamic_pointer_cast<ZUDValueAddedTax>(object)) {
        webService().updateVat(jsonVatFromZUDVat(*vat),
                               answering<NRVJSVat>(std::move(completion), 2));
    } else {
        // Other kinds are confirmed locally without a call. Only text attributes enter the answer:
        // an object with the text "A" under one key and a number under another answers with the
        // first key alone.
        auto values = object->dictionaryOfAttributes();
        ServerAnswer answer;
        for (const auto& [key, value] : values) {
            if (const auto* text = std::get_if<std::string>(&value)) {
                answer[key] = Value(*text);
            }
        }
        platform::mainQueue().async([completion, answer] { completion(answer, std::nullopt); });
    }
}

// A shelf whose only changes are relations (products added or taken away) is not sent.
void ZUDServerSyncManager::changeShelf(const std::shared_ptr<ZUDProductShelf>& shelf,
                                       ServerAnswerCompletion completion) {
    // The completion runs before this method returns in this case, so a caller must be ready for
    // an answer during its own call.
    if (!attributesChanged(*shelf)) {
        // The answer is built from the clean object, the state already confirmed; the changed
        // shelf stands in when it has no clean counterpart.
        auto clean =
            std::dynamic_pointer_cast<ZUDProductShelf>(manager_->cleanObjectForDirtyObject(shelf));
        completion(jsonShelfFromZUDProductShelf(clean ? *clean : *shelf)->dictRepresentation(),
                   std::nullopt);
        return;
    }
    webService().updateShelf(jsonShelfFromZUDProductShelf(*shelf),
                             answering<NRVJSShelf>(std::move(completion), 2));
}

void ZUDServerSyncManager::changeProduct(const ZUDProduct& product,
                                         ServerAnswerCompletion completion) {
    // A product is sent for a changed attribute, VAT relation or shelf relation. When only its
    // prices differ it is answered at once from its own record, prices included, since prices are
    // synced as objects of their own.
    bool attributes = attributesChanged(product);
    if (!attributes && !product.vatRelationChanged() && !product.shelfRelationChanged()) {
        completion(jsonProductFromZUDProduct(product, true)->dictRepresentation(), std::nullopt);
        return;
    }
    // Has three states: unset when the picture is unchanged, empty when it was taken away, and an
    // address when a new one must be uploaded. With "a" committed, clearing the picture gives ""
    // and choosing "b" gives "b".
    std::optional<std::string> newPicture;
    std::optional<std::string> committedPicture = product.committedImageUrl();
    if (attributes && product.imageUrlChanged()) {
        newPicture = product.imageUrl().value_or("");
    }
    auto record = jsonProductFromZUDProduct(product, false);
    if (newPicture) {
        // The back end keeps the old picture until the new one is uploaded.
        record->setImageUrl(committedPicture);
    }
    auto self = shared_from_this();
    webService().updateProduct(record, [self, newPicture, committedPicture,
                                        completion](std::shared_ptr<NRVJSProduct> updated,
                                                    const Error& error) {
        if (error || !updated) {
            completion(std::nullopt, error ? error : errorForErrorCode(2));
            return;
        }
        // The cached copy goes only after the back end has accepted the update; a failed update
        // returns above and leaves the cache as it was.
        if (newPicture && newPicture->empty()) {
            if (committedPicture && self->services_.resourceManager) {
                self->services_.resourceManager->removeCachedImageForUrlString(*committedPicture);
            }
        } else if (newPicture) {
            self->syncImageWithImageUrlString(*newPicture, updated, completion);
            return;
        }
        completion(updated->dictRepresentation(), std::nullopt);
    });
}

void ZUDServerSyncManager::syncImageWithImageUrlString(const std::string& localUrl,
                                                       const std::shared_ptr<NRVJSProduct>& product,
                                                       ServerAnswerCompletion completion) {
    auto data = services_.resourceManager
                    ? services_.resourceManager->savedImageDataForUrlString(localUrl)
                    : std::nullopt;
    // With no resource manager or no cached data there is nothing to upload. The product is
    // answered as the server returned it, and the set of pending pictures is not touched.
    if (!data) {
        completion(product->dictRepresentation(), std::nullopt);
        return;
    }
    auto self = shared_from_this();
    // Read before the upload because the callback overwrites the address on this same record.
    std::optional<std::string> previous = product->imageUrl();
    webService().addImageData(*data, product->identifier(),
                              [self, localUrl, previous, product,
                               completion](std::optional<std::string> url, const Error& error) {
                                  // The pointer is set here, since an upload only starts when the
                                  // resource manager has delivered data.
                                  auto& cache = *self->services_.resourceManager;
                                  auto id = product->identifier().value_or(0);
                                  // The tests run in order, so the cached file is moved only after
                                  // an error-free upload with a usable address. A move that fails
                                  // is treated like a failed upload.
                                  if (!error && url && !url->empty() &&
                                      cache.moveCachedImage(localUrl, *url)) {
                                      product->setImageUrl(*url);
                                      // The old cached file is dropped only if its address
                                      // differs. If the server answers "b" where "b" stood before,
                                      // removing it would delete the file just moved there.
                                      if (previous && !previous->empty() && *previous != *url) {
                                          cache.removeCachedImageForUrlString(*previous);
                                      }
                                      // Ends the wait of an earlier failed upload; erasing an id
                                      // that is not in the set does nothing.
                                      self->pendingPictures_.erase(id);
                                  } else {
                                      // The product stands; its picture stays on this till until an
                                      // upload works.
                                      product->setImageUrl(localUrl);
                                      self->pendingPictures_.insert(id);
                                      platform::log("sync: the picture of product " +
                                                    std::to_string(id) + " is not uploaded yet");
                                  }
                                  // A failed upload also ends without an error, because the
                                  // product itself is already stored and the sync should not count
                                  // it as failed.
                                  completion(product->dictRepresentation(), std::nullopt);
                              });
}

void ZUDServerSyncManager::syncManagerSyncDeletionOfObject(NRVContextSyncManager& manager,
                                                           const ManagedObject::Ptr& object,
                                                           ServerDeletionCompletion completion) {
    manager_ = &manager;
    // Prices, VAT rates and products are deleted by the id of the clean object, so an unsaved
    // change of the id has no effect on which record is removed. Shelves use the committed value
    // of the object itself.
    ManagedObject::Ptr clean = manager.cleanObjectForDirtyObject(object);
    std::optional<long long> cleanId = clean ? clean->integerValue("identifier") : std::nullopt;
    if (std::dynamic_pointer_cast<ZUDProductShelf>(object)) {
        webService().deleteShelfForIdentifier(committedIdentifierForObject(object),
                                              deleting(std::move(completion)));
    } else if (std::dynamic_pointer_cast<ZUDProduct>(object)) {
        deleteProduct(clean, std::move(completion));
    } else if (std::dynamic_pointer_cast<ZUDPrice>(object)) {
        webService().deletePriceWithIdentifier(cleanId, deleting(std::move(completion)));
    } else if (std::dynamic_pointer_cast<ZUDValueAddedTax>(object)) {
        webService().deleteVatWithIdentifier(cleanId, deleting(std::move(completion)));
    } else {
        // Other kinds have no delete call, so the deletion is confirmed straight away, again
        // through the main queue.
        platform::mainQueue().async([completion] { completion(std::nullopt); });
    }
}

void ZUDServerSyncManager::deleteProduct(const ManagedObject::Ptr& clean,
                                         ServerDeletionCompletion completion) {
    // Id and picture address are copied out before the call, so the callback does not depend on
    // the clean object still being there.
    std::optional<long long> id = clean ? clean->integerValue("identifier") : std::nullopt;
    std::optional<std::string> picture = clean ? clean->stringValue("imageUrl") : std::nullopt;
    auto self = shared_from_this();
    webService().deleteProductWithId(
        id, [self, picture, completion](bool done, const Error& error) {
            // The cached picture is removed only once the deletion is confirmed; after a failure
            // the product still exists and keeps it. The adapter below then reports the outcome in
            // both cases.
            if (!error && done && picture && self->services_.resourceManager) {
                self->services_.resourceManager->removeCachedImageForUrlString(*picture);
            }
            deleting(completion)(done, error);
        });
}

} // namespace payment::catalogue
