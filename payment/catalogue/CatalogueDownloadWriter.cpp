/*
 * Turns records into objects through upsert, which finds an object by its back-end id in a table
 * kept per entity and inserts one when none is found. The order of calls counts: storeVats fills
 * the rates that storeProduct links to, and a shelf comes before its products and a product before
 * its prices, since each is attached to the one above it. An object inserted under an id has a
 * temporary object id, which writePart replaces once the part is in the store.
 */
#include "payment/catalogue/CatalogueDownloadWriter.h"

#include "payment/catalogue/ZUDPrice.h"
#include "payment/catalogue/ZUDProduct.h"

namespace payment::catalogue {

namespace {

// A part's objects fit in the processor's cache while it is written.
constexpr std::size_t kProductsPerPart = 300;

} // namespace

std::unordered_map<long long, ObjectId>& CatalogueDownloadWriter::knownOf(const char* entityName) {
    auto known = known_.find(entityName);
    if (known == known_.end()) {
        auto stored = context_->storedObjectIdsByIdentifier(entityName);
        known = known_
                    .emplace(entityName, stored ? std::move(*stored)
                                                : std::unordered_map<long long, ObjectId>{})
                    .first;
    }
    return known->second;
}

template <class T>
std::shared_ptr<T> CatalogueDownloadWriter::upsert(std::optional<long long> identifier,
                                                   const char* entityName) {
    // Without an id there is nothing to match, so each such record gives a new object, and no
    // table entry is kept for it.
    if (!identifier) {
        return context_->insertNew<T>(entityName);
    }
    std::unordered_map<long long, ObjectId>& known = knownOf(entityName);
    // One call both looks the id up and takes a slot for it. A fresh slot holds only a default
    // ObjectId until the insertion below fills it.
    auto [slot, fresh] = known.try_emplace(*identifier);
    if (!fresh) {
        // When the context gives no object for the id, or one of another class, an object is
        // inserted after all and the slot is pointed at it.
        auto object = context_->existingObjectWithID(slot->second);
        if (auto held = object ? std::dynamic_pointer_cast<T>(*object) : nullptr) {
            return held;
        }
    }
    auto inserted = context_->insertNew<T>(entityName);
    if (inserted) {
        // The record's own identifier is written into it next.
        slot->second = inserted->objectID();
        unwritten_.push_back(&slot->second);
    } else if (fresh) {
        // Only a slot made by this call is removed. Left in place, it would offer the next record
        // with this id an ObjectId that names no object.
        known.erase(slot);
    }
    return inserted;
}

void CatalogueDownloadWriter::storeVats(const std::vector<std::shared_ptr<NRVJSVat>>& records) {
    for (const auto& record : records) {
        auto vat = upsert<ZUDValueAddedTax>(record->identifier(), ZUDValueAddedTax::kEntityName);
        if (vat) {
            vat->safeSetValuesForKeysOfRecord(*record);
        }
    }
    // The fetch is not limited to the records just written, so products can also refer to rates
    // that this answer did not contain.
    FetchRequest request{ZUDValueAddedTax::kEntityName};
    if (auto rates = context_->executeFetchRequest(request)) {
        for (const auto& object : *rates) {
            auto vat = std::dynamic_pointer_cast<ZUDValueAddedTax>(object);
            if (auto id = vat ? vat->identifier() : std::nullopt) {
                vats_[*id] = vat;
            }
        }
    }
}

void CatalogueDownloadWriter::storeShelves(std::vector<std::shared_ptr<NRVJSShelf>> records) {
    // Sized up front: growing a table of some hundred thousand products moves it again and again.
    std::size_t products = 0;
    std::size_t prices = 0;
    for (const auto& record : records) {
        for (const auto& product : record->products()) {
            ++products;
            prices += product->prices().size();
        }
    }
    knownOf(ZUDProduct::kEntityName).reserve(products);
    knownOf(ZUDPrice::kEntityName).reserve(prices);
    long long position = 0;
    std::size_t unwrittenProducts = 0;
    bool writing = true;
    for (auto& record : records) {
        if (writing) {
            unwrittenProducts += storeShelf(*record, ++position);
        }
        // Let go of each record once written: a catalogue's records would otherwise stay in
        // memory beside all of its objects until the save.
        record.reset();
        // Parts end between shelves, never inside one. With shelves of 200, 150 and 40 products,
        // the part is written after the second, at 350, and the last 40 are left to the caller's
        // save.
        if (writing && unwrittenProducts >= kProductsPerPart) {
            writing = writePart();
            unwrittenProducts = 0;
        }
    }
}

bool CatalogueDownloadWriter::writePart() {
    platform::Result<ObjectIdRenames> renamed = context_->savePart();
    if (!renamed) {
        return false;
    }
    // A later record may carry the same back-end id, and it is looked up by the object id held
    // here. An id that the save did not rename stays as it is.
    for (ObjectId* id : unwritten_) {
        *id = renamed->permanent(*id).value_or(*id);
    }
    unwritten_.clear();
    return true;
}

std::size_t CatalogueDownloadWriter::storeShelf(const NRVJSShelf& record, long long position) {
    auto shelf = upsert<ZUDProductShelf>(record.identifier(), ZUDProductShelf::kEntityName);
    if (!shelf) {
        return 0;
    }
    shelf->safeSetValuesForKeysOfRecord(record);
    // This has to follow the copying of the record's values, which may bring an order along. An
    // updated shelf keeps its stored order when the record has none.
    if (shelf->order().value_or(-1) == -1) {
        shelf->setOrder(position);
    }
    std::vector<std::shared_ptr<NRVJSProduct>> products = record.products();
    for (const auto& product : products) {
        storeProduct(*product, shelf);
    }
    return products.size();
}

void CatalogueDownloadWriter::storeProduct(const NRVJSProduct& record,
                                           const std::shared_ptr<ZUDProductShelf>& shelf) {
    auto product = upsert<ZUDProduct>(record.identifier(), ZUDProduct::kEntityName);
    if (!product) {
        return;
    }
    product->safeSetValuesForKeysOfRecord(record);
    if (product->shelf() != shelf) {
        shelf->addProduct(product);
    }
    // A product whose record names no rate, or one that is not known, keeps the rate it had.
    auto vat = record.vatId() ? vats_.find(*record.vatId()) : vats_.end();
    if (vat != vats_.end()) {
        product->setValueAddedTax(vat->second);
    }
    for (const auto& priceRecord : record.prices()) {
        auto price = upsert<ZUDPrice>(priceRecord->identifier(), ZUDPrice::kEntityName);
        if (!price) {
            continue;
        }
        if (price->product() != product) {
            price->setProduct(product);
        }
        price->safeSetValuesForKeysOfRecord(*priceRecord);
    }
    // Comes after the loop because the loop can attach prices and change their values, either of
    // which can alter the sorted list.
    product->resetSortedPrices();
}

} // namespace payment::catalogue
