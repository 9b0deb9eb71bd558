#pragma once

#include "payment/catalogue/ManagedObjectContext.h"

namespace payment::catalogue {

// The store's main context: refreshing a product that moved shelves puts it back through the
// shelf operations, so that both shelves' sorted lists are reset.
class ZUDManagedObjectContext : public ManagedObjectContext {
public:
    using ManagedObjectContext::ManagedObjectContext;
    void refreshObject(const Ptr& object, bool mergeChanges) override;
};

} // namespace payment::catalogue
