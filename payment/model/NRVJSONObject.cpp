/*
 * Fills records from JSON and writes them back, driven by the table of rules each record class
 * returns from jsonDescriptors. readInto takes the table entry by entry, lets readProperty judge
 * the JSON member, and stores the result by the entry's place in the table. proxyForJson,
 * dictRepresentation and the typed getters find values by that same place, so table order must not
 * change while records exist. Values set under names outside the table live in others_; value()
 * finds them, but they are neither written to JSON nor compared.
 */
#include "payment/model/NRVJSONObject.h"

#include "payment/model/JSONObjectArrayDescriptor.h"
#include "payment/model/MalformedMembers.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace payment {

namespace {

// The read function behind recordClass(). The base class has no table, so it accepts an object, a
// null or an absent value and refuses other JSON.
RecordPtr readBaseRecord(const Json* json) {
    auto record = std::make_shared<NRVJSONObject>();
    return NRVJSONObject::readInto(*record, json) ? record : nullptr;
}

const Json* memberOf(const Json* json, const std::string& key) {
    if (!json) {
        return nullptr;
    }
    auto it = json->find(key);
    // A JSON null counts as absent, so rules need no null case of their own.
    if (it == json->end() || it->is_null()) {
        return nullptr;
    }
    return &*it;
}

// The members of an array under an array rule; none when one member is neither of the member
// type nor an object that reads as a record of it, unless the rule skips such members.
std::optional<ValueArray> readMembers(const Json& array, const JSONObjectArrayDescriptor& rule) {
    const ValueType& memberType = rule.memberValidationClass();
    if (rule.skipsMalformedMembers() && memberType.recordClass) {
        return readSkippingMalformedMembers(array, rule.jsonKey(), *memberType.recordClass);
    }
    ValueArray members;
    members.reserve(array.size());
    for (const Json& member : array) {
        if (memberType.matchesJson(member)) {
            members.emplace_back(member);
            continue;
        }
        if (member.is_object() && memberType.kind == ValueType::Kind::Record &&
            memberType.recordClass) {
            if (RecordPtr record = memberType.recordClass->read(&member)) {
                members.emplace_back(std::move(record));
                continue;
            }
        }
        // One bad member discards those already read: of two good members and a bad one, nothing
        // is kept. readProperty then decides whether that refuses the whole record.
        return std::nullopt;
    }
    return members;
}

// The value of one entry of the table: unset when absent or when it fails under an optional
// rule; none when it fails under a required rule, which refuses the record.
std::optional<Value> readProperty(const JSONObjectDescriptor& rule, const Json* json) {
    const Json* value = memberOf(json, rule.jsonKey());
    const ValueType& type = rule.validationClass();
    std::optional<Value> read;
    // Tested first, so an array that fails its array rule is not tried against the plain type
    // below. The static_cast relies on isArrayRule() being true for JSONObjectArrayDescriptor
    // rules alone.
    if (value && value->is_array() && rule.isArrayRule()) {
        const auto& arrayRule = static_cast<const JSONObjectArrayDescriptor&>(rule);
        if (auto members = readMembers(*value, arrayRule)) {
            read = Value(std::move(*members));
        }
    } else if (value && type.matchesJson(*value)) {
        Value plain(*value);
        // A value equal to the default is held as unset; proxyForJson puts the default back when
        // writing. Getters therefore report none for it.
        read = plain == rule.defaultValue() ? Value() : std::move(plain);
    } else if (value && value->is_object() && type.kind == ValueType::Kind::Record &&
               type.recordClass) {
        if (RecordPtr nested = type.recordClass->read(value)) {
            read = Value(std::move(nested));
        }
    }
    // An absent member comes here just like a malformed one. An unset Value lets the record go on;
    // an empty optional, left under a required rule, makes readInto refuse it.
    if (!read && rule.isOptional()) {
        read = Value();
    }
    return read;
}

} // namespace

// Written by hand because the unique_ptr in others_ cannot be copied. propertyDidChange does not
// run for a copy, so subclasses must copy their derived values themselves.
NRVJSONObject::NRVJSONObject(const NRVJSONObject& other)
    : values_(other.values_),
      others_(other.others_ ? std::make_unique<OtherValues>(*other.others_) : nullptr) {}

NRVJSONObject& NRVJSONObject::operator=(const NRVJSONObject& other) {
    if (this != &other) {
        values_ = other.values_;
        others_ = other.others_ ? std::make_unique<OtherValues>(*other.others_) : nullptr;
    }
    return *this;
}

const RecordClass& NRVJSONObject::recordClass() {
    static const RecordClass klass{kClassName, nullptr, &readBaseRecord};
    return klass;
}

// When this returns false, the record may be partly filled and should be dropped, as
// readBaseRecord does. An absent JSON value still goes through the table, so a required rule
// refuses it.
bool NRVJSONObject::readInto(NRVJSONObject& record, const Json* json) {
    if (json && json->is_null()) {
        json = nullptr;
    }
    if (json && !json->is_object()) {
        return false;
    }
    if (const TablePtr& table = record.jsonDescriptors()) {
        // A member of the JSON sets one property as a rule, so their count is the slots needed
        // or close to it.
        record.values_.reserve(std::min(table->size(), json ? json->size() : 0));
        // Counts in table order, which must match the distance placeInTable computes; otherwise
        // getters would return another property's value.
        size_t place = 0;
        for (const auto& [name, rule] : *table) {
            std::optional<Value> read = readProperty(*rule, json);
            if (!read) {
                return false;
            }
            record.values_.set(place++, std::move(*read), table->size());
            // Properties later in the table are not read yet at this point, so an override must
            // not count on them; checks across properties belong in validateAfterReading.
            record.propertyDidChange(name);
        }
    }
    return record.validateAfterReading(json);
}

const TablePtr& NRVJSONObject::jsonDescriptors() const {
    // Static because the method returns a reference; the null pointer is what callers test for "no
    // table".
    static const TablePtr none;
    return none;
}

Json NRVJSONObject::proxyForJson() const {
    Json out = Json::object();
    const TablePtr& table = jsonDescriptors();
    if (!table) {
        return out;
    }
    size_t place = 0;
    for (const auto& entry : *table) {
        const JSONObjectDescriptor* rule = entry.second.get();
        const ValueType& type = rule->validationClass();
        const Value* held = heldAt(place++);
        // setValue checks no types, so this catches a value of the wrong type as well as an unset
        // one. If the default does not match either, the key is left out. An unset quantity of
        // NRVJSCustomItem is written as its default 0.
        if (!type.matches(*held)) {
            held = &rule->defaultValue();
        }
        if (type.matches(*held)) {
            out[rule->jsonKey()] = held->toJson();
        }
    }
    return out;
}

std::map<std::string, Value> NRVJSONObject::dictRepresentation() const {
    std::map<std::string, Value> out;
    if (const TablePtr& table = jsonDescriptors()) {
        size_t place = 0;
        for (const auto& entry : *table) {
            out.emplace(entry.first, *heldAt(place++));
        }
    }
    return out;
}

// Compares property names and values of the tables only: the class and the values in others_ play
// no part, so two plain base objects are equal. A null other is unequal.
bool NRVJSONObject::isEqualToJSONObjectWrapper(const NRVJSONObject* other) const {
    return other && dictRepresentation() == other->dictRepresentation();
}

std::string NRVJSONObject::description() const {
    std::string out = "<" + std::string(className()) + ">";
    for (const auto& [name, held] : dictRepresentation()) {
        out += "\r" + name + " : '" + describeProperty(name, held) + "'";
    }
    return out;
}

// Shows the value in full; the name is passed for overrides that choose by property.
std::string NRVJSONObject::describeProperty(const std::string& name, const Value& held) const {
    (void)name;
    return held.description();
}

std::optional<size_t> NRVJSONObject::placeInTable(std::string_view name) const {
    const TablePtr& table = jsonDescriptors();
    if (!table) {
        return std::nullopt;
    }
    auto entry = table->find(name);
    if (entry == table->end()) {
        return std::nullopt;
    }
    return static_cast<size_t>(std::distance(table->begin(), entry));
}

// Never null: places past the stored values share one static unset Value, which lets callers
// dereference the result unchecked.
const Value* NRVJSONObject::heldAt(size_t place) const {
    static const Value unset;
    const Value* held = values_.at(place);
    return held ? held : &unset;
}

const Value* NRVJSONObject::tableValue(std::string_view name) const {
    std::optional<size_t> place = placeInTable(name);
    return place ? heldAt(*place) : nullptr;
}

// Looks in the table first and in others_ second, and returns an unset Value for an unknown name,
// where tableValue returns null.
const Value& NRVJSONObject::value(std::string_view name) const {
    if (const Value* held = tableValue(name)) {
        return *held;
    }
    static const Value unset;
    if (!others_) {
        return unset;
    }
    auto it = others_->find(name);
    return it == others_->end() ? unset : it->second;
}

void NRVJSONObject::setValue(const std::string& name, Value newValue) {
    if (std::optional<size_t> place = placeInTable(name)) {
        // The table cannot be null here, since placeInTable found the name in it.
        values_.set(*place, std::move(newValue), jsonDescriptors()->size());
    } else if (newValue.isUnset()) {
        if (others_) {
            others_->erase(name);
        }
    } else {
        if (!others_) {
            others_ = std::make_unique<OtherValues>();
        }
        (*others_)[name] = std::move(newValue);
    }
    // Runs even when the value is the same or was erased. An override that sets the same property
    // again would recurse without end unless it stops itself.
    propertyDidChange(name);
}

std::optional<std::string> NRVJSONObject::stringValue(std::string_view name) const {
    const std::string* text = value(name).text();
    return text ? std::optional(*text) : std::nullopt;
}

const Json* NRVJSONObject::numberValue(std::string_view name) const {
    const Json* plain = value(name).json();
    return plain && isJsonNumber(*plain) ? plain : nullptr;
}

std::optional<long long> NRVJSONObject::integerValue(std::string_view name) const {
    const Json* number = numberValue(name);
    if (!number) {
        return std::nullopt;
    }
    if (number->is_boolean()) {
        // Booleans pass as numbers here: true is 1 and false 0.
        return number->get<bool>() ? 1 : 0;
    }
    if (number->is_number_float()) {
        // Truncated like any integer view of a decimal; a value no integer holds is none.
        double real = number->get<double>();
        // Casting a double outside the range of long long is undefined, and the limit lies just
        // below 2^63, about 9.22e18. Within it, 2.9 gives 2 and -2.9 gives -2.
        if (!std::isfinite(real) || std::fabs(real) >= 9.2e18) {
            return std::nullopt;
        }
        return static_cast<long long>(real);
    }
    // An unsigned number above INT64_MAX would otherwise come out as a wrong, negative value.
    if (number->is_number_unsigned() && number->get<uint64_t>() > INT64_MAX) {
        return std::nullopt;
    }
    return number->get<long long>();
}

std::optional<double> NRVJSONObject::doubleValue(std::string_view name) const {
    const Json* number = numberValue(name);
    if (!number) {
        return std::nullopt;
    }
    return number->is_boolean() ? (number->get<bool>() ? 1.0 : 0.0) : number->get<double>();
}

std::optional<bool> NRVJSONObject::boolValue(std::string_view name) const {
    std::optional<double> number = doubleValue(name);
    if (!number) {
        return std::nullopt;
    }
    // Any non-zero number is true, so 0.5 is too; text such as "true" is no number and gives none.
    return *number != 0;
}

const Json* NRVJSONObject::dictionaryValue(std::string_view name) const {
    const Json* plain = value(name).json();
    return plain && plain->is_object() ? plain : nullptr;
}

const ValueArray* NRVJSONObject::arrayValue(std::string_view name) const {
    return value(name).array();
}

std::vector<std::string> NRVJSONObject::stringArray(std::string_view name) const {
    std::vector<std::string> out;
    if (const ValueArray* members = arrayValue(name)) {
        for (const Value& member : *members) {
            // Members that are not text are skipped, so positions in the result can differ from
            // those in the array.
            if (const std::string* text = member.text()) {
                out.push_back(*text);
            }
        }
    }
    return out;
}

TablePtr NRVJSONObject::mergedTable(const TablePtr& parent, DescriptorTable own, bool ownWins) {
    if (parent) {
        for (const auto& [name, rule] : *parent) {
            // emplace leaves an entry of the same name in place, so own wins by default; with
            // ownWins false the parent's rule replaces it. The parent table itself is not changed.
            auto [it, inserted] = own.emplace(name, rule);
            if (!inserted && !ownWins) {
                it->second = rule;
            }
        }
    }
    return std::make_shared<const DescriptorTable>(std::move(own));
}

} // namespace payment
