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
// object the store already holds under a record's id is updated, any other inserted. Saving is
// the caller's. Used on the thread of its context only.
class CatalogueDownloadWriter {
public:
    explicit CatalogueDownloadWriter(std::shared_ptr<ManagedObjectContext> context)
        : context_(std::move(context)) {}

    const std::shared_ptr<ManagedObjectContext>& context() const { return context_; }
    // The rates are then known by their ids for the products to come.
    void storeVats(const std::vector<std::shared_ptr<NRVJSVat>>& records);
    // A shelf without an order (or with -1) takes its place in the answer, counted from 1. The
    // records are taken over and let go of one by one as they are written.
    void storeShelves(std::vector<std::shared_ptr<NRVJSShelf>> records);

private:
    void storeShelf(const NRVJSShelf& record, long long position);
    void storeProduct(const NRVJSProduct& record, const std::shared_ptr<ZUDProductShelf>& shelf);
    // The ids of an entity's objects by back-end identifier, read from the store on first use.
    std::unordered_map<long long, ObjectId>& knownOf(const char* entityName);
    template <class T>
    std::shared_ptr<T> upsert(std::optional<long long> identifier, const char* entityName);

    std::shared_ptr<ManagedObjectContext> context_;
    std::map<long long, std::shared_ptr<ZUDValueAddedTax>> vats_;
    // By entity, the objects stored or written here by their back-end ids: read from the store
    // once, so that a record costs no look-up in it.
    std::map<std::string, std::unordered_map<long long, ObjectId>> known_;
};

} // namespace payment::catalogue
