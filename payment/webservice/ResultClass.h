#pragma once

#include "payment/model/RecordClass.h"

namespace payment {

// What an answer's "result" is turned into: the plain JSON value, strings, numbers, or records
// of a class (an array answer becomes an array of them).
struct ResultClass {
    enum class Kind { plain, string, number, record };
    Kind kind = Kind::plain;
    const RecordClass* recordClass = nullptr;

    static ResultClass plain() { return {}; }
    static ResultClass string() { return {Kind::string, nullptr}; }
    static ResultClass number() { return {Kind::number, nullptr}; }
    template <class T> static ResultClass of() { return {Kind::record, &T::recordClass()}; }

    const char* name() const;
};

} // namespace payment
