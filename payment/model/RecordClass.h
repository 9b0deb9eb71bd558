#pragma once

#include "payment/model/Value.h"

#include <string>

namespace payment {

// A record class as the mapping rules name it: its name, its parent and how a record of it is
// read from decoded JSON (none when refused). A class cluster reads into the concrete class
// that the JSON asks for.
struct RecordClass {
    using Reader = RecordPtr (*)(const Json* json);

    const char* name;
    const RecordClass* parent;
    Reader read;

    // Whether this class is `other` or derives from it.
    bool isKindOf(const RecordClass& other) const;
};

} // namespace payment
