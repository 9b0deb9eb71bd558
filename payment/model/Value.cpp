#include "payment/model/Value.h"

#include "payment/model/NRVJSONObject.h"

namespace payment {

Value::Value(Json json) {
    if (json.is_null()) {
        return;
    }
    if (json.is_array()) {
        ValueArray members;
        members.reserve(json.size());
        for (Json& member : json) {
            members.emplace_back(std::move(member));
        }
        value_ = std::move(members);
        return;
    }
    value_ = std::move(json);
}

Value::Value(RecordPtr record) {
    if (record) {
        value_ = std::move(record);
    }
}

Value::Value(ValueArray array) : value_(std::move(array)) {}

Json Value::toJson() const {
    if (const Json* plain = json()) {
        return *plain;
    }
    if (const RecordPtr* held = record()) {
        return (*held)->proxyForJson();
    }
    if (const ValueArray* members = array()) {
        Json out = Json::array();
        for (const Value& member : *members) {
            out.push_back(member.toJson());
        }
        return out;
    }
    return nullptr;
}

bool isJsonNumber(const Json& value) {
    return value.is_number() || value.is_boolean();
}

namespace {

__extension__ typedef __int128 WideInteger;

// Integers and booleans as one exact integer; floating numbers stay floating.
std::optional<WideInteger> exactInteger(const Json& number) {
    if (number.is_boolean()) {
        return number.get<bool>() ? 1 : 0;
    }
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
    if (l && r) {
        return *l == *r;
    }
    return asDouble(left) == asDouble(right);
}

bool Value::operator==(const Value& other) const {
    if (value_.index() != other.value_.index()) {
        return false;
    }
    if (const Json* plain = json()) {
        return plainEqual(*plain, *other.json());
    }
    if (const RecordPtr* held = record()) {
        return (*held)->isEqualToJSONObjectWrapper(other.record()->get());
    }
    if (const ValueArray* members = array()) {
        return *members == *other.array();
    }
    return true;
}

std::string Value::description() const {
    if (const Json* plain = json()) {
        // Texts set from device data need not be UTF-8; a log line never fails for that.
        return plain->is_string() ? plain->get<std::string>()
                                  : plain->dump(-1, ' ', false, Json::error_handler_t::replace);
    }
    if (const RecordPtr* held = record()) {
        return (*held)->description();
    }
    if (const ValueArray* members = array()) {
        std::string out = "(";
        for (size_t i = 0; i < members->size(); ++i) {
            out += (i ? ", " : "") + (*members)[i].description();
        }
        return out + ")";
    }
    return "<null>";
}

} // namespace payment
