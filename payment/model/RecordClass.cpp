/*
 * Walks up the parent chain comparing addresses, so a class needs one single RecordClass object.
 */
#include "payment/model/RecordClass.h"

namespace payment {

bool RecordClass::isKindOf(const RecordClass& other) const {
    for (const RecordClass* klass = this; klass; klass = klass->parent) {
        if (klass == &other) {
            return true;
        }
    }
    return false;
}

} // namespace payment
