// Back-end records as the catalogue store writes them into its entities: any bytes, read as a
// JSON object whose members become attribute values by name. The first byte picks the entity;
// the attributes are then read back, compared and turned into texts as the store does.

#include "fuzz/FuzzInput.h"
#include "payment/catalogue/ManagedObjectContext.h"
#include "payment/catalogue/ZUDCustomTransactionItem.h"

#include <array>

using namespace payment;
using namespace payment::catalogue;

namespace {

const std::array<const char*, 6> kEntities = {
    "ProductShelf", "Product", "Price", "ValueAddedTax", "CustomTransactionItem", "Transaction"};

void import(uint8_t selector, const Json& json) {
    ManagedObjectContext context(nullptr);
    auto object = context.insertNewObjectForEntityForName(kEntities[selector % kEntities.size()]);
    std::map<std::string, Value> values;
    for (const auto& [key, member] : json.items()) {
        values[key] = member.is_null() ? Value() : Value(member);
    }
    object->safeSetValuesForKeysWithDictionary(values);
    for (const auto& [name, value] : object->dictionaryOfAttributes()) {
        (void)object->valueChangedForKey(name);
    }
    if (auto item = std::dynamic_pointer_cast<ZUDCustomTransactionItem>(object)) {
        (void)item->priceString();
        (void)item->valueAddedTaxPercentage();
        (void)item->stringForShelfDisplay();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::silenceLog();
    if (size == 0) {
        return 0;
    }
    Json json = Json::parse(fuzz::text(data + 1, size - 1), nullptr, false);
    if (!json.is_discarded() && json.is_object()) {
        import(data[0], json);
    }
    return 0;
}
