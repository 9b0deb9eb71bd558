/*
 * Gives each test a store of its own in a temporary folder, with merchant settings built from a
 * login answer, and helpers that put rates and prices into it.
 */
#include "payment/catalogue/tests/CatalogueStoreFixture.h"

#include "payment/webservice/tests/SettingsFixture.h"

#include <unistd.h>

namespace payment::catalogue::test {

// Text that does not parse becomes a default `Decimal` instead of failing the test, so a typing
// error in a table shows up only as a wrong amount.
Decimal decimal(const char* text) {
    return Decimal::parse(text).value_or(Decimal());
}

void CatalogueStoreFixture::SetUp() {
    // Process id and test name keep test runs side by side out of each other's folders.
    folder = std::filesystem::path(::testing::TempDir()) /
             ("catalogue-" + std::to_string(::getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder);
    setMerchant(false);
    manager = makeManager();
    ASSERT_TRUE(manager->openStore());
}

void CatalogueStoreFixture::TearDown() {
    // The manager goes first, then the work still queued runs, and only then is the folder removed
    // from under it.
    manager.reset();
    loop.runPending();
    std::filesystem::remove_all(folder);
}

std::shared_ptr<ZUDDataManager> CatalogueStoreFixture::makeManager() {
    ZUDDataManagerOptions options;
    options.storeFolder = folder;
    // Reads the member at each call, so a later `setMerchant` also reaches a manager that already
    // exists.
    options.merchantSettings = [this] {
        return merchant;
    };
    return ZUDDataManager::create(std::move(options));
}

void CatalogueStoreFixture::setMerchant(bool pricesIncludeVat) {
    Json patch = {{"settings", {{"include_vat", pricesIncludeVat}, {"advanced_mode", "ENFORCED"}}}};
    Json answer = testing::settingsFixture("login.json", patch);
    merchant = NRVCashierUserDefaults::initWithJson(&answer);
    ASSERT_NE(merchant, nullptr);
}

std::shared_ptr<ZUDValueAddedTax> CatalogueStoreFixture::vat(const char* label, const char* rate,
                                                             long long identifier) {
    auto made = ZUDValueAddedTax::valueAddedTaxWithLabel(label, decimal(rate), context().get());
    made->setIdentifier(identifier);
    return made;
}

std::shared_ptr<ZUDPrice>
CatalogueStoreFixture::price(const char* title, const char* net,
                             const std::shared_ptr<ZUDValueAddedTax>& rate) {
    // A price is made through a product, so each call creates a new product to carry the rate.
    auto product = ZUDProduct::productInContext(context().get(), title, std::nullopt);
    product->setValueAddedTax(rate);
    return product->addPriceWithLabel("", decimal(net));
}

} // namespace payment::catalogue::test
