/*
 * Writes a download through a catalogue store, reads the products back, and times how long a
 * reading context takes to merge a second download. Each entry point opens a coordinator on the
 * given file first and gives up if that fails. Writing runs through a fresh context that is saved
 * once at the end, and reading walks each product with its shelf, VAT and prices. The redownload
 * joins both on one coordinator: read, download while collecting the save notifications, then
 * merge these turn by turn.
 */
#include "bench/catalogue/Downloads.h"

#include "payment/catalogue/CatalogueDownloadWriter.h"
#include "payment/catalogue/EntityModel.h"
#include "payment/catalogue/PersistentStoreCoordinator.h"
#include "payment/catalogue/ZUDPrice.h"
#include "payment/catalogue/ZUDProduct.h"
#include "platform/foundation/NotificationCenter.h"

#include <algorithm>
#include <chrono>
#include <string>

namespace bench {

namespace {

namespace catalogue = payment::catalogue;
using catalogue::ManagedObjectContext;

std::shared_ptr<catalogue::PersistentStoreCoordinator>
openStore(const std::filesystem::path& file) {
    auto coordinator =
        catalogue::PersistentStoreCoordinator::open(catalogue::catalogueModel(), file);
    // A failed open becomes a null pointer, so callers test the pointer alone and the reason is
    // dropped.
    return coordinator ? *coordinator : nullptr;
}

bool download(const DownloadCatalogue& data,
              const std::shared_ptr<catalogue::PersistentStoreCoordinator>& coordinator) {
    catalogue::CatalogueDownloadWriter writer(std::make_shared<ManagedObjectContext>(coordinator));
    writer.storeVats(data.vatRecords());
    writer.storeShelves(data.shelfRecords());
    return static_cast<bool>(writer.context()->save());
}

ReadBack readAll(ManagedObjectContext& context) {
    ReadBack read;
    auto products = context.executeFetchRequest({catalogue::ZUDProduct::kEntityName});
    if (!products) {
        return read;
    }
    for (const auto& object : *products) {
        auto product = std::dynamic_pointer_cast<catalogue::ZUDProduct>(object);
        auto shelf = product ? product->shelf() : nullptr;
        auto vat = product ? product->valueAddedTax() : nullptr;
        // One object of another type, or one product without shelf or VAT, ends the whole read.
        // The early return comes before ok is set, and leaves the sum and count of the products
        // read so far.
        if (!shelf || !vat) {
            return read;
        }
        std::string title = product->title().value_or("");
        std::string subtitle = product->subtitle().value_or("");
        std::string name = shelf->name().value_or("");
        // Missing values count as empty text or zero. Title "Tea", no subtitle, shelf "Hot", stock
        // 5, color 2 and a tax of 19 add 3 + 0 + 3 + 7 + 19 = 32.
        read.sum += static_cast<double>(title.size() + subtitle.size() + name.size()) +
                    static_cast<double>(product->integerValue("stock").value_or(0) +
                                        product->integerValue("color").value_or(0)) +
                    std::stod(vat->tax().value_or(payment::Decimal()).toString());
        for (const auto& price : product->prices()) {
            read.sum += std::stod(price->value().value_or(payment::Decimal()).toString());
        }
        ++read.products;
    }
    read.ok = true;
    return read;
}

} // namespace

bool writeThroughStore(const DownloadCatalogue& data, const std::filesystem::path& file) {
    auto coordinator = openStore(file);
    return coordinator && download(data, coordinator);
}

ReadBack readThroughStore(const std::filesystem::path& file) {
    auto coordinator = openStore(file);
    if (!coordinator) {
        return {};
    }
    ManagedObjectContext context(coordinator);
    return readAll(context);
}

double redownloadThroughStore(const DownloadCatalogue& data, const std::filesystem::path& file) {
    auto coordinator = openStore(file);
    if (!coordinator) {
        return -1;
    }
    ManagedObjectContext main(coordinator);
    if (!readAll(main).ok) {
        return -1;
    }
    std::vector<catalogue::ContextDidSave> saves;
    auto& center = platform::NotificationCenter::defaultCenter();
    // The lambda refers to the local vector, so the observer must go before this function returns.
    // It only collects the saves, which keeps merging out of the download.
    auto observer = center.addObserver(
        catalogue::kManagedObjectContextDidSaveNotification,
        [&saves](const platform::Notification& note) {
            auto changes = note.userInfo.find("changes");
            saves.push_back(std::any_cast<catalogue::ContextDidSave>(changes->second));
        });
    bool saved = download(data, coordinator);
    center.removeObserver(observer);
    if (!saved) {
        return -1;
    }
    // The result is the longest single turn in seconds, not the total: turns of 2, 7 and 3 ms give
    // 0.007. With no turns it is 0, which stays distinct from the -1 of a failure.
    double longest = 0;
    for (const catalogue::ContextDidSave& save : saves) {
        for (const catalogue::ContextDidSave& turn : save.mainQueueTurns()) {
            auto start = std::chrono::steady_clock::now();
            main.mergeChangesFromContextDidSave(turn);
            longest = std::max(
                longest,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
    }
    return longest;
}

} // namespace bench
