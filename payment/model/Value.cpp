/*
 * Holds one property value as a text, plain JSON, a record, an array of values, or nothing, and
 * converts, compares and describes it by kind. JSON comes in through the constructors, which split
 * arrays into values member by member, and goes out through toJson, which rebuilds them. Arrays
 * recurse through these same functions, while records answer through their own methods.
 */
#include "payment/model/Value.h"

#include "payment/model/NRVJSONObject.h"

#include <iterator>

namespace payment {

// Copied from a JSON value the page still holds.
Value::Value(const Json& json) {
    if (json.is_string()) {
        value_ = json.get_ref<const std::string&>();
    } else if (json.is_array()) {
        // Each member goes through this constructor again: [1, null, ["a"]] gives a number, an
        // unset value and an array of one text. The null keeps its place, so positions do not
        // shift.
        ValueArray members(json.begin(), json.end());
        value_ = std::move(members);
    } else if (!json.is_null()) {
        value_ = json;
    }
}

// Moved from a JSON value handed over.
Value::Value(Json&& json) {
    if (json.is_string()) {
        value_ = std::move(json.get_ref<std::string&>());
    } else if (json.is_array()) {
        // The move iterators pick the moving constructor for members too, so nested texts are not
        // copied.
        ValueArray members(std::make_move_iterator(json.begin()),
                           std::make_move_iterator(json.end()));
        value_ = std::move(members);
    } else if (!json.is_null()) {
        value_ = std::move(json);
    }
}

Value::Value(RecordPtr record) {
    // A null pointer leaves the value unset, so the code below can follow a held record without a
    // null check.
    if (record) {
        value_ = std::move(record);
    }
}

Value::Value(ValueArray array) : value_(std::move(array)) {}

Json Value::toJson() const {
    if (const std::string* held = text()) {
        return *held;
    }
    if (const Json* plain = json()) {
        return *plain;
    }
    if (const RecordPtr* held = record()) {
        // Goes through the virtual method, so a class that leaves keys out, as NRVJSVat does, does
        // so when nested as well.
        return (*held)->proxyForJson();
    }
    if (const ValueArray* members = array()) {
        // Starting from an explicit array makes an empty list come out as [] and not as null.
        Json out = Json::array();
        for (const Value& member : *members) {
            out.push_back(member.toJson());
        }
        return out;
    }
    return nullptr;
}

bool isJsonNumber(const Json& value) {
    // Booleans count as numbers, so true equals 1 in numbersEqual.
    return value.is_number() || value.is_boolean();
}

namespace {

// Wide enough for both the signed and the unsigned 64-bit range, so -1 and 18446744073709551615
// stay different.
__extension__ typedef __int128 WideInteger;

// Integers and booleans as one exact integer; floating numbers stay floating.
std::optional<WideInteger> exactInteger(const Json& number) {
    if (number.is_boolean()) {
        return number.get<bool>() ? 1 : 0;
    }
    // Must come before the signed test, which is also true for unsigned numbers; a value above the
    // signed range would then wrap to a negative one.
    if (number.is_number_unsigned()) {
        return static_cast<WideInteger>(number.get<uint64_t>());
    }
    if (number.is_number_integer()) {
        return static_cast<WideInteger>(number.get<int64_t>());
    }
    return std::nullopt;
}

double asDouble(const Json& number) {
    if (number.is_boolean()) {
        return number.get<bool>() ? 1.0 : 0.0;
    }
    return number.get<double>();
}

bool plainEqual(const Json& left, const Json& right) {
    if (isJsonNumber(left) && isJsonNumber(right)) {
        return numbersEqual(left, right);
    }
    return left == right;
}

} // namespace

bool numbersEqual(const Json& left, const Json& right) {
    if (!isJsonNumber(left) || !isJsonNumber(right)) {
        return false;
    }
    auto l = exactInteger(left);
    auto r = exactInteger(right);
    // Two integers compare exactly: 9007199254740993 and 9007199254740992 differ, though both
    // round to the same double. If either side is floating, doubles decide, so 7 equals 7.0.
    if (l && r) {
        return *l == *r;
    }
    return asDouble(left) == asDouble(right);
}

bool Value::operator==(const Value& other) const {
    // Different kinds are unequal, so the text "7" is not the number 7. It also guarantees that
    // the other side's accessor below returns a pointer that can be followed.
    if (value_.index() != other.value_.index()) {
        return false;
    }
    if (const std::string* held = text()) {
        return *held == *other.text();
    }
    if (const Json* plain = json()) {
        return plainEqual(*plain, *other.json());
    }
    if (const RecordPtr* held = record()) {
        // The record decides, so two separate objects can be equal.
        return (*held)->isEqualToJSONObjectWrapper(other.record()->get());
    }
    if (const ValueArray* members = array()) {
        return *members == *other.array();
    }
    // Reached when both sides are unset.
    return true;
}

std::string Value::description() const {
    if (const std::string* held = text()) {
        return *held;
    }
    if (const Json* plain = json()) {
        // Texts set from device data need not be UTF-8; a log line never fails for that.
        return plain->dump(-1, ' ', false, Json::error_handler_t::replace);
    }
    if (const RecordPtr* held = record()) {
        return (*held)->description();
    }
    if (const ValueArray* members = array()) {
        std::string out = "(";
        for (size_t i = 0; i < members->size(); ++i) {
            // Members are described in turn and texts carry no quotes: [1, null, "a"] reads (1,
            // <null>, a).
            out += (i ? ", " : "") + (*members)[i].description();
        }
        return out + ")";
    }
    return "<null>";
}

} // namespace payment
