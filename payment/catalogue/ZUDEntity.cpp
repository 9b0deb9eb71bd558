/*
 * Looks up an entity description by name in the context's model, giving nullptr when there is no
 * context.
 */
#include "payment/catalogue/ZUDEntity.h"

namespace payment::catalogue {

const EntityDescription* entityDescriptionInContext(const std::string& entityName,
                                                    const ManagedObjectContext* context) {
    return context ? context->model().entity(entityName) : nullptr;
}

} // namespace payment::catalogue
