/*
 * Finds catalogue objects by a numeric entity code and a back-end id. The code is turned into an
 * entity name, the name into the model's description, and that into a fetch through the context.
 */
#include "payment/catalogue/IdentifierFetches.h"

namespace payment::catalogue {

namespace {

const char* entityName(long type) {
    switch (type) {
    case ZUDEntityTypeProductShelf:
        return "ProductShelf";
    case ZUDEntityTypeProduct:
        return "Product";
    case ZUDEntityTypePrice:
        return "Price";
    case ZUDEntityTypeValueAddedTax:
        return "ValueAddedTax";
    default:
        return nullptr;
    }
}

} // namespace

const EntityDescription* entityDescriptionForEntityType(const ManagedObjectContext& context,
                                                        long type) {
    const char* name = entityName(type);
    // The null test comes first because entity() takes a std::string, which cannot be built from a
    // null pointer.
    return name ? context.model().entity(name) : nullptr;
}

ManagedObject::Ptr objectOfEntityType(ManagedObjectContext& context, long type,
                                      std::optional<long long> identifier) {
    const EntityDescription* entity = entityDescriptionForEntityType(context, type);
    if (!identifier || !entity || !entity->attribute("identifier")) {
        return nullptr;
    }
    // At most one object is fetched and no order is given, so with several matches the choice is
    // left to the fetch.
    FetchRequest request{entity->name, where::equals("identifier", *identifier), {}, 1};
    platform::Result<ManagedObjectContext::Objects> found = context.executeFetchRequest(request);
    return found && !found->empty() ? found->front() : nullptr;
}

} // namespace payment::catalogue
