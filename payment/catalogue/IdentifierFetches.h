#pragma once

#include "payment/catalogue/ManagedObjectContext.h"

#include <optional>

namespace payment::catalogue {

// The catalogue entities by code.
enum ZUDEntityType : long {
    ZUDEntityTypeProductShelf = 0,
    ZUDEntityTypeProduct = 1,
    ZUDEntityTypePrice = 2,
    ZUDEntityTypeValueAddedTax = 3,
};

// The entity of a code; none for any other code.
const EntityDescription* entityDescriptionForEntityType(const ManagedObjectContext& context,
                                                        long type);
// The object of that entity whose `identifier` is the given back-end id; none for no id, an
// unknown code, no match or a failed fetch.
ManagedObject::Ptr objectOfEntityType(ManagedObjectContext& context, long type,
                                      std::optional<long long> identifier);

} // namespace payment::catalogue
