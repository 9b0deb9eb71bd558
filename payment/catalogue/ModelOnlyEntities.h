#pragma once

#include "payment/catalogue/ManagedObject.h"

namespace payment::catalogue {

// Entities of the model that no operation of the store creates or reads.
class ZUDCustomer : public ManagedObject {};
class ZUDCustomerTags : public ManagedObject {};
class ZUDAddress : public ManagedObject {};
class ZUDProductVariantGroup : public ManagedObject {};
class ZUDProductVariant : public ManagedObject {};
class ZUDTransactionDetails : public ManagedObject {};

// A sales agent with a word of permission bits.
class ZUDSalesAgent : public ManagedObject {
public:
    void addPermissionsFlag(unsigned long long flags) { setMyPermissions(myPermissions() | flags); }
    void removePermissionsFlag(unsigned long long flags) {
        setMyPermissions(myPermissions() & ~flags);
    }
    void togglePermissionsFlag(unsigned long long flags) {
        setMyPermissions(myPermissions() ^ flags);
    }
    bool hasPermission(unsigned long long flags) const { return (myPermissions() & flags) != 0; }
    unsigned long long myPermissions() const {
        return static_cast<unsigned long long>(integerValue("permissions").value_or(0));
    }
    void setMyPermissions(unsigned long long word) {
        setValueForKey("permissions", static_cast<long long>(word));
    }
};

} // namespace payment::catalogue
