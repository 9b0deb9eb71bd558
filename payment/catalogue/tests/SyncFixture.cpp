/*
 * Puts a till together for the sync tests: a store, a sync manager, catalogue access and a picture
 * cache, talking to a doubled back end. open() and close() can be called in turn within a test to
 * play a restart on the same folder, and close() waits until the store's lock is free. The
 * download and commit helpers turn callbacks into plain calls by running the loop until the answer
 * arrives. The remaining helpers read the calls the double has recorded.
 */
#include "payment/catalogue/tests/SyncFixture.h"

#include "payment/webservice/tests/SettingsFixture.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace payment::catalogue::test {

using backenddouble::BackendDouble;
using nlohmann::json;

// Tea, product 11, stands on shelf 3 with rate 1; no product uses rate 2. New records are numbered
// from first_id, and 100 lies above the seeded ids, so the two do not collide.
json catalogueSeed() {
    json tea = {{"id", 11},
                {"title", "Tea"},
                {"vat_id", 1},
                {"prices", {{{"id", 21}, {"description", ""}, {"net", "10.00"}}}}};
    return {{"vats",
             {{{"id", 1}, {"description", "Standard"}, {"rate", "0.19"}},
              {{"id", 2}, {"description", "Reduced"}, {"rate", "0.07"}}}},
            {"shelves", {{{"id", 3}, {"name", "Drinks"}, {"order", 1}, {"products", {tea}}}}},
            {"first_id", 100}};
}

std::vector<json> withCatalogue(std::vector<json> rules) {
    // The catalogue rule goes last, so the caller's own rules stand ahead of it.
    rules.push_back(BackendDouble::catalogueRule(catalogueSeed()));
    return rules;
}

void SyncFixture::SetUp() {
    CatalogueFixture::SetUp();
    answer({BackendDouble::catalogueRule(catalogueSeed())});
    // Made once and kept across close() and open(), so cached pictures outlast a restart of the
    // managers.
    pictures = std::make_shared<ZUDResourceManager>(folder / "pictures", platform::HttpsClient());
    open();
}

void SyncFixture::TearDown() {
    close();
    CatalogueFixture::TearDown();
}

// Builds the parts in the order they need each other: store, server, sync, access. A failed ASSERT
// returns early and leaves the later members unset, so a caller that must know can test sync.
void SyncFixture::open() {
    ZUDDataManagerOptions storeOptions;
    storeOptions.storeFolder = folder / "store";
    storeOptions.merchantSettings = [] {
        // The settings are read from their file once per process and shared by every store opened
        // afterwards.
        static const auto settings = [] {
            const Json answer = payment::testing::settingsFixture("login.json");
            return NRVCashierUserDefaults::initWithJson(&answer);
        }();
        return settings;
    };
    storeOptions.schemaExtensions = {SyncOutbox::schemaExtension()};
    data = ZUDDataManager::create(storeOptions);
    auto opened = data->openStore();
    ASSERT_TRUE(opened.ok()) << opened.error().description;
    // The web service is looked up at each call and not when the lambda is made, so the managers
    // follow the member if it changes.
    auto webServiceOf = [this]() -> NRVCashierWebService& {
        return *webService;
    };
    server = std::make_shared<ZUDServerSyncManager>(
        ZUDServerSyncManager::Services{webServiceOf, pictures});
    auto made =
        NRVContextSyncManager::initWithDirtyContext(data->managedObjectContext(), server, options);
    ASSERT_TRUE(made.ok()) << made.error().description;
    sync = *made;
    data->setSyncManager(sync);
    access = std::make_shared<ZUDCatalogueAccess>(
        data, ZUDCatalogueAccess::Services{webServiceOf, pictures});
}

// Drops the managers in the reverse order of open(), then the store. A null data, as after an
// earlier close(), is skipped.
void SyncFixture::close() {
    access.reset();
    sync.reset();
    server.reset();
    if (data) {
        data->releaseCoreDataStack();
    }
    data.reset();
    // Queued answers of the managers just dropped find them gone; work the store's owner left
    // on other queues may hold the store a moment longer.
    EXPECT_TRUE(loop.runUntil([this] { return storeIsFree(); }));
}

bool SyncFixture::storeIsFree() const {
    const std::string lock = (folder / "store" / ZUDDataManager::kStoreFileName).string() + ".lock";
    // Opened without O_CREAT, so the probe leaves no lock file behind; a store that has none
    // counts as free.
    int fd = ::open(lock.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        return true;
    }
    // LOCK_NB makes the probe return at once when someone holds the lock. A lock it does obtain
    // ends when the descriptor is closed, so the store is left unlocked.
    bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

void SyncFixture::download() {
    // The outer optional tells whether the callback has run, the inner one whether it brought an
    // error: success is a filled outer one around an empty inner one.
    std::optional<std::optional<platform::Error>> outcome;
    access->startInitialDownloadWithCompletionBlock([&](auto error) { outcome = error; });
    ASSERT_TRUE(loop.runUntil([&] { return outcome.has_value(); }));
    ASSERT_FALSE(*outcome);
}

NRVContextSyncCommitResult SyncFixture::commit() {
    std::optional<NRVContextSyncCommitResult> result;
    sync->commitChangesWithCompletionBlock([&](const auto& r) { result = r; });
    // EXPECT is used because a gtest ASSERT cannot return from a function with a result. When no
    // answer comes, the test is marked failed and an empty result goes back.
    EXPECT_TRUE(loop.runUntil([&] { return result.has_value(); }));
    return result.value_or(NRVContextSyncCommitResult{});
}

std::vector<std::string> SyncFixture::methods() const {
    std::vector<std::string> names;
    for (const json& call : calls()) {
        // A call without a method adds an empty name, so positions still match those of calls().
        names.push_back(call.value("method", ""));
    }
    return names;
}

json SyncFixture::lastCall(const std::string& method) const {
    json found;
    for (const json& call : calls()) {
        if (call.value("method", "") == method) {
            // The loop goes on after a match, so the latest call wins. The result is null if the
            // method was never called or had no params.
            found = call.value("params", json());
        }
    }
    return found;
}

} // namespace payment::catalogue::test
