#pragma once

#include "payment/model/NRVJSONObject.h"

#include <memory>

namespace payment {

// The class object of a record class. A class derives from JSONRecord<Itself, Parent> and
// declares `static constexpr const char* kClassName`; a class that reads its JSON differently
// (a class cluster) declares its own `static RecordPtr readJson(const Json*)`.
template <class Self, class Base = NRVJSONObject> class JSONRecord : public Base {
public:
    static const RecordClass& recordClass() {
        static const RecordClass klass{Self::kClassName, &Base::recordClass(), &readSelf};
        return klass;
    }
    const RecordClass& objectClass() const override { return recordClass(); }

    // Reads a record of this class (or, for a cluster, of the class the JSON asks for).
    static std::shared_ptr<Self> initWithJson(const Json* json) {
        return std::dynamic_pointer_cast<Self>(recordClass().read(json));
    }
    static std::shared_ptr<Self> initWithJson(const Json& json) { return initWithJson(&json); }

    // The generic reader for this exact class.
    static RecordPtr readJson(const Json* json) {
        auto record = std::make_shared<Self>();
        return NRVJSONObject::readInto(*record, json) ? record : nullptr;
    }

private:
    static RecordPtr readSelf(const Json* json) { return Self::readJson(json); }
};

} // namespace payment
