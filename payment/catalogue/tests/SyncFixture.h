#pragma once

#include "payment/catalogue/NRVContextSyncManager.h"
#include "payment/catalogue/ZUDCatalogueAccess.h"
#include "payment/catalogue/ZUDDataManager.h"
#include "payment/catalogue/ZUDServerSyncManager.h"
#include "payment/checkout/ZUDResourceManager.h"
#include "payment/webservice/tests/CatalogueFixture.h"
#include "platform/foundation/tests/TempDir.h"

#include <memory>
#include <string>
#include <vector>

namespace payment::catalogue::test {

// The merchant's catalogue at the double: the rates 19 % (id 1) and 7 % (id 2), and the shelf
// "Drinks" (id 3) with "Tea" (id 11, 19 %) at 10.00 net (id 21). New ids count from 100.
nlohmann::json catalogueSeed();
// `rules` first, then a fresh catalogue of that seed.
std::vector<nlohmann::json> withCatalogue(std::vector<nlohmann::json> rules);

// A store in a folder of its own with the outbox, the sync managers on the back-end double's
// catalogue (logged in), and a picture cache of its own. Prices are shown gross.
class SyncFixture : public payment::test::CatalogueFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens the store and the managers on it (again, after close()).
    void open();
    void close();
    bool storeIsFree() const;
    // Fills the store from the double's catalogue.
    void download();
    NRVContextSyncCommitResult commit();

    std::shared_ptr<ManagedObjectContext> context() { return data->managedObjectContext(); }
    // The store as the clean context sees it, by server id.
    template <class T> std::shared_ptr<T> stored(long type, long long identifier) {
        return std::dynamic_pointer_cast<T>(sync->cleanObjectOfEntityType(type, identifier));
    }
    // The JSON-RPC methods the double received, in order, and the last call of one of them.
    std::vector<std::string> methods() const;
    nlohmann::json lastCall(const std::string& method) const;

    platform::test::TempDir folder;
    std::shared_ptr<ZUDDataManager> data;
    std::shared_ptr<ZUDResourceManager> pictures;
    std::shared_ptr<ZUDServerSyncManager> server;
    std::shared_ptr<NRVContextSyncManager> sync;
    std::shared_ptr<ZUDCatalogueAccess> access;
    NRVContextSyncManager::Options options;
};

} // namespace payment::catalogue::test
