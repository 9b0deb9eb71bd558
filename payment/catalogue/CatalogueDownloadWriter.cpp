#include "payment/catalogue/CatalogueDownloadWriter.h"

#include "payment/catalogue/IdentifierFetches.h"
#include "payment/catalogue/ZUDPrice.h"
#include "payment/catalogue/ZUDProduct.h"

namespace payment::catalogue {

template <class T>
std::shared_ptr<T> CatalogueDownloadWriter::upsert(long type, std::optional<long long> identifier,
                                                   const char* entityName) {
    if (auto stored = std::dynamic_pointer_cast<T>(
            catalogue::objectOfEntityType(*context_, type, identifier))) {
        return stored;
    }
    return context_->insertNew<T>(entityName);
}

void CatalogueDownloadWriter::storeVats(const std::vector<std::shared_ptr<NRVJSVat>>& records) {
    for (const auto& record : records) {
        auto vat = upsert<ZUDValueAddedTax>(ZUDEntityTypeValueAddedTax, record->identifier(),
                                            ZUDValueAddedTax::kEntityName);
        if (vat) {
            vat->safeSetValuesForKeysWithDictionary(record->dictRepresentation());
        }
    }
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

void CatalogueDownloadWriter::storeShelves(
    const std::vector<std::shared_ptr<NRVJSShelf>>& records) {
    long long position = 0;
    for (const auto& record : records) {
        ++position;
        auto shelf = upsert<ZUDProductShelf>(ZUDEntityTypeProductShelf, record->identifier(),
                                             ZUDProductShelf::kEntityName);
        if (!shelf) {
            continue;
        }
        shelf->safeSetValuesForKeysWithDictionary(record->dictRepresentation());
        if (shelf->order().value_or(-1) == -1) {
            shelf->setOrder(position);
        }
        for (const auto& product : record->products()) {
            storeProduct(*product, shelf);
        }
    }
}

void CatalogueDownloadWriter::storeProduct(const NRVJSProduct& record,
                                           const std::shared_ptr<ZUDProductShelf>& shelf) {
    auto product =
        upsert<ZUDProduct>(ZUDEntityTypeProduct, record.identifier(), ZUDProduct::kEntityName);
    if (!product) {
        return;
    }
    product->safeSetValuesForKeysWithDictionary(record.dictRepresentation());
    if (product->shelf() != shelf) {
        shelf->addProduct(product);
    }
    auto vat = record.vatId() ? vats_.find(*record.vatId()) : vats_.end();
    if (vat != vats_.end()) {
        product->setValueAddedTax(vat->second);
    }
    for (const auto& priceRecord : record.prices()) {
        auto price =
            upsert<ZUDPrice>(ZUDEntityTypePrice, priceRecord->identifier(), ZUDPrice::kEntityName);
        if (!price) {
            continue;
        }
        if (price->product() != product) {
            price->setProduct(product);
        }
        price->safeSetValuesForKeysWithDictionary(priceRecord->dictRepresentation());
    }
    product->resetSortedPrices();
}

} // namespace payment::catalogue
