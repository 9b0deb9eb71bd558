#pragma once

#include "payment/catalogue/ManagedObject.h"
#include "payment/catalogue/ManagedObjectContext.h"

#include <memory>
#include <string>

namespace payment::catalogue {

// The entity description of an entity name in a context's model (`entityDescriptionInContext:`).
const EntityDescription* entityDescriptionInContext(const std::string& entityName,
                                                    const ManagedObjectContext* context);

} // namespace payment::catalogue
