#pragma once

#include "payment/catalogue/ZUDDataManager.h"
#include "payment/catalogue/ZUDProductShelf.h"
#include "platform/dispatch/HeadlessLoop.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace payment::catalogue::test {

// A decimal from its text, for tables of amounts and rates.
Decimal decimal(const char* text);

// A store of its own in a fresh folder, the main queue on a virtual clock, and the merchant
// settings of a login answer: prices shown with VAT or not, terminal mode off, in euros.
class CatalogueStoreFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::shared_ptr<ZUDDataManager> makeManager();
    // Prices are shown gross (true) or net (false). No merchant (logged out) has no currency.
    void setMerchant(bool pricesIncludeVat);
    std::shared_ptr<ZUDManagedObjectContext> context() { return manager->managedObjectContext(); }

    std::shared_ptr<ZUDValueAddedTax> vat(const char* label, const char* rate,
                                          long long identifier);
    std::shared_ptr<ZUDPrice> price(const char* title, const char* net,
                                    const std::shared_ptr<ZUDValueAddedTax>& vat);

    platform::HeadlessLoop loop;
    std::filesystem::path folder;
    std::shared_ptr<NRVCashierUserDefaults> merchant;
    std::shared_ptr<ZUDDataManager> manager;
};

} // namespace payment::catalogue::test
