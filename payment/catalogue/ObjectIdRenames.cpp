#include "payment/catalogue/ObjectIdRenames.h"

namespace payment::catalogue {

std::optional<ObjectId> ObjectIdRenames::permanent(const ObjectId& id) const {
    if (!id.temporary) {
        return id;
    }
    auto found = keys_.find(id.key);
    if (found == keys_.end()) {
        return std::nullopt;
    }
    return ObjectId{id.entity, found->second, false};
}

} // namespace payment::catalogue
