#pragma once

#include "payment/catalogue/ManagedObjectContext.h"
#include "payment/catalogue/ZUDProductShelf.h"
#include "payment/catalogue/ZUDValueAddedTax.h"
#include "payment/model/NRVJSShelf.h"
#include "payment/model/NRVJSVat.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace payment::catalogue {

// Writes the back end's catalogue records into a context of its own as the initial download
// takes them in: the VAT rates first, then the shelves with their products and prices. An
// object the store already holds under a record's id is updated, any other inserted. The
// shelves go to the store in parts as they are written, inside one transaction that the
// caller's save ends, so that a large catalogue is never held in memory whole; until that save
// nothing of it is in the store for anyone else. Used on the thread of its context only.
class CatalogueDownloadWriter {
public:
    explicit CatalogueDownloadWriter(std::shared_ptr<ManagedObjectContext> context)
        : context_(std::move(context)) {}

    const std::shared_ptr<ManagedObjectContext>& context() const { return context_; }
    // The rates are then known by their ids for the products to come.
    void storeVats(const std::vector<std::shared_ptr<NRVJSVat>>& records);
    // A shelf without an order (or with -1) takes its place in the answer, counted from 1. The
    // records are taken over and let go of one by one as they are written. When a part cannot
    // be written, the rest is not stored, and the caller's save answers the error.
    void storeShelves(std::vector<std::shared_ptr<NRVJSShelf>> records);

private:
    // Answers how many products it took from the record.
    std::size_t storeShelf(const NRVJSShelf& record, long long position);
    void storeProduct(const NRVJSProduct& record, const std::shared_ptr<ZUDProductShelf>& shelf);
    // False when the part could not be written.
    bool writePart();
    // The ids of an entity's objects by back-end identifier, read from the store on first use.
    std::unordered_map<long long, ObjectId>& knownOf(const char* entityName);
    template <class T>
    std::shared_ptr<T> upsert(std::optional<long long> identifier, const char* entityName);

    std::shared_ptr<ManagedObjectContext> context_;
    std::map<long long, std::shared_ptr<ZUDValueAddedTax>> vats_;
    // By entity, the objects stored or written here by their back-end ids: read from the store
    // once, so that a record costs no look-up in it.
    std::map<std::string, std::unordered_map<long long, ObjectId>> known_;
    // The ids in known_ of the objects inserted since the last part, which are temporary until
    // it is written. Elements of an unordered map stay where they are as it grows.
    std::vector<ObjectId*> unwritten_;
};

} // namespace payment::catalogue
