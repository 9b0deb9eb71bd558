#pragma once

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace payment {

// Decoded JSON as the back end sends it: numbers written without fraction or exponent are
// integers, others floating; true and false are numbers for every rule that expects one.
using Json = nlohmann::json;

class NRVJSONObject;
using RecordPtr = std::shared_ptr<NRVJSONObject>;

class Value;
using ValueArray = std::vector<Value>;

// What a record property holds: nothing (unset), a text, a plain JSON value (number, boolean
// or object), a record, or an array whose members are values. A JSON null is never held: it
// counts as unset.
class Value {
public:
    Value() = default;
    Value(const Json& json);
    Value(Json&& json);
    Value(RecordPtr record);
    Value(ValueArray array);
    Value(const char* text) : value_(std::string(text)) {}
    Value(std::string text) : value_(std::move(text)) {}

    bool isUnset() const { return std::holds_alternative<std::monostate>(value_); }
    // A JSON string given to the constructor is held as a text of its own: in place, rather
    // than behind the pointer a JSON value keeps to its string.
    const std::string* text() const { return std::get_if<std::string>(&value_); }
    // The plain value other than a text; a JSON array given to the constructor is held as an
    // array of members.
    const Json* json() const { return std::get_if<Json>(&value_); }
    const RecordPtr* record() const { return std::get_if<RecordPtr>(&value_); }
    const ValueArray* array() const { return std::get_if<ValueArray>(&value_); }

    // The JSON the writer sends: records through their proxyForJson, unset as null.
    Json toJson() const;
    // Plain values by JSON equality (numbers by numeric value), records by their contents.
    bool operator==(const Value& other) const;
    std::string description() const;

private:
    std::variant<std::monostate, Json, RecordPtr, ValueArray, std::string> value_;
};

// Whether two JSON numbers (or booleans) have the same numeric value: 0 equals false and -1
// equals -1.0.
bool numbersEqual(const Json& left, const Json& right);
// Whether a JSON value is a number for the rules (an integer, a floating number or a boolean).
bool isJsonNumber(const Json& value);

} // namespace payment
