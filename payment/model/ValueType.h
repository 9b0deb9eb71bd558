#pragma once

#include "payment/model/RecordClass.h"
#include "payment/model/Value.h"

namespace payment {

// The type a rule expects of a value: string, number, dictionary, array, or a record class
// (whose JSON form is an object).
struct ValueType {
    enum class Kind { String, Number, Dictionary, Array, Record };

    Kind kind = Kind::String;
    const RecordClass* recordClass = nullptr;

    static ValueType string() { return {Kind::String}; }
    static ValueType number() { return {Kind::Number}; }
    static ValueType dictionary() { return {Kind::Dictionary}; }
    static ValueType array() { return {Kind::Array}; }
    template <class T> static ValueType record() { return {Kind::Record, &T::recordClass()}; }

    // Whether a decoded JSON value has this type (never for a record class).
    bool matchesJson(const Json& value) const;
    // Whether a held property value has this type.
    bool matches(const Value& value) const;
};

} // namespace payment
