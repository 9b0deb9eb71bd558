#include "bench/catalogue/Downloads.h"

#include "payment/catalogue/EntityModel.h"
#include "payment/catalogue/IdentifierFetches.h"
#include "payment/catalogue/PersistentStoreCoordinator.h"
#include "payment/model/Decimal.h"

#include <map>

namespace bench {

namespace {

using payment::catalogue::AttributeValue;
using payment::catalogue::ManagedObject;
using payment::catalogue::ManagedObjectContext;
namespace catalogue = payment::catalogue;

ManagedObject::Ptr upsert(ManagedObjectContext& context, long type, long long identifier,
                          const char* entity) {
    if (ManagedObject::Ptr stored = catalogue::objectOfEntityType(context, type, identifier)) {
        return stored;
    }
    ManagedObject::Ptr inserted = context.insertNewObjectForEntityForName(entity);
    inserted->setValueForKey("identifier", identifier);
    return inserted;
}

AttributeValue decimal(const std::string& text) {
    return *payment::Decimal::parse(text);
}

} // namespace

bool downloadThroughStore(const DownloadCatalogue& data, const std::filesystem::path& file) {
    auto coordinator =
        catalogue::PersistentStoreCoordinator::open(catalogue::catalogueModel(), file);
    if (!coordinator) {
        return false;
    }
    ManagedObjectContext context(*coordinator);
    std::map<long long, ManagedObject::Ptr> vats;
    for (const DownloadCatalogue::Vat& record : data.vats) {
        ManagedObject::Ptr vat = upsert(context, catalogue::ZUDEntityTypeValueAddedTax,
                                        record.identifier, "ValueAddedTax");
        vat->setValueForKey("label", record.label);
        vat->setValueForKey("tax", decimal(record.rate));
        vats[record.identifier] = vat;
    }
    for (const DownloadCatalogue::Shelf& shelfRecord : data.shelves) {
        ManagedObject::Ptr shelf = upsert(context, catalogue::ZUDEntityTypeProductShelf,
                                          shelfRecord.identifier, "ProductShelf");
        shelf->setValueForKey("name", shelfRecord.name);
        shelf->setValueForKey("order", shelfRecord.order);
        for (const DownloadCatalogue::Product& record : shelfRecord.products) {
            ManagedObject::Ptr product =
                upsert(context, catalogue::ZUDEntityTypeProduct, record.identifier, "Product");
            product->setValueForKey("title", record.title);
            product->setValueForKey("subtitle", record.subtitle);
            product->setValueForKey("order", record.order);
            product->setValueForKey("stock", record.stock);
            product->setValueForKey("color", record.color);
            product->setToOne("shelf", shelf);
            product->setToOne("valueAddedTax", vats[record.vatId]);
            ManagedObject::Ptr price =
                upsert(context, catalogue::ZUDEntityTypePrice, record.price.identifier, "Price");
            price->setToOne("product", product);
            price->setValueForKey("label", record.price.label);
            price->setValueForKey("value", decimal(record.price.value));
        }
    }
    return static_cast<bool>(context.save());
}

} // namespace bench
