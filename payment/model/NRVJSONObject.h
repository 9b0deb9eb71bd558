#pragma once

#include "payment/model/JSONObjectDescriptor.h"
#include "payment/model/PropertySlots.h"
#include "payment/model/RecordClass.h"
#include "payment/model/Value.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace payment {

// The base of every back-end record. A record class binds its properties to JSON keys through
// one table of rules; one generic reader and one generic writer serve every class. Record
// classes derive through JSONRecord<Self, Base>, which supplies the class object.
class NRVJSONObject {
public:
    static constexpr const char* kClassName = "NRVJSONObject";

    NRVJSONObject() = default;
    NRVJSONObject(const NRVJSONObject& other);
    NRVJSONObject& operator=(const NRVJSONObject& other);
    virtual ~NRVJSONObject() = default;

    static const RecordClass& recordClass();
    virtual const RecordClass& objectClass() const { return recordClass(); }
    const char* className() const { return objectClass().name; }

    // Reads `json` (absent when null pointer) into the plain record `record` by its table; false
    // when the record is refused. Record classes with checks of their own run them afterwards.
    static bool readInto(NRVJSONObject& record, const Json* json);

    // The class's table, built once per class and kept for the program's life, so that its
    // objects need not hold a reference to it; none (an empty table) in the base class.
    virtual const TablePtr& jsonDescriptors() const;

    // Key to value, ready for the JSON writer: defaults written, unset values without default
    // left out, records written through their own proxyForJson.
    virtual Json proxyForJson() const;
    // Property name to value; unset properties hold an unset Value.
    std::map<std::string, Value> dictRepresentation() const;
    bool isEqualToJSONObjectWrapper(const NRVJSONObject* other) const;
    // Text for logs: "<Class>" and a line per property. Secret properties are masked.
    virtual std::string description() const;

    // Generic property access by the names of the table.
    const Value& value(std::string_view name) const;
    // The value of a property of the table, unset when it holds none, as dictRepresentation
    // gives it; none for a name the table lacks.
    const Value* tableValue(std::string_view name) const;
    void setValue(const std::string& name, Value value);

protected:
    // Runs after the generic reader has filled a record from `json` (absent when null); false
    // refuses it. Classes with checks of their own, or keys they read their own way, use it.
    virtual bool validateAfterReading(const Json* json) {
        (void)json;
        return true;
    }
    // Runs after a property was set (by the reader or a setter), for values derived from it.
    virtual void propertyDidChange(const std::string& name) { (void)name; }
    // The text description() shows for one property; classes holding secrets mask them here.
    virtual std::string describeProperty(const std::string& name, const Value& value) const;

    // Typed views of the held values; none when unset or of another type.
    std::optional<std::string> stringValue(std::string_view name) const;
    const Json* numberValue(std::string_view name) const;
    std::optional<long long> integerValue(std::string_view name) const;
    std::optional<double> doubleValue(std::string_view name) const;
    std::optional<bool> boolValue(std::string_view name) const;
    const Json* dictionaryValue(std::string_view name) const;
    const ValueArray* arrayValue(std::string_view name) const;
    std::vector<std::string> stringArray(std::string_view name) const;
    template <class T> std::shared_ptr<T> recordValue(std::string_view name) const {
        const RecordPtr* record = value(name).record();
        return record ? std::dynamic_pointer_cast<T>(*record) : nullptr;
    }
    // The members of an array property that are records of T, in order; empty when unset.
    template <class T> std::vector<std::shared_ptr<T>> recordArray(std::string_view name) const {
        std::vector<std::shared_ptr<T>> out;
        if (const ValueArray* members = arrayValue(name)) {
            for (const Value& member : *members) {
                if (const RecordPtr* record = member.record()) {
                    if (auto typed = std::dynamic_pointer_cast<T>(*record)) {
                        out.push_back(std::move(typed));
                    }
                }
            }
        }
        return out;
    }
    template <class T>
    void setRecordArray(const std::string& name, const std::vector<std::shared_ptr<T>>& records) {
        ValueArray members;
        for (const auto& record : records) {
            members.emplace_back(RecordPtr(record));
        }
        setValue(name, Value(std::move(members)));
    }

    // Builds a table from a parent's table and entries of its own; `ownWins` says which side
    // keeps a name both hold.
    static TablePtr mergedTable(const TablePtr& parent, DescriptorTable own, bool ownWins = true);

private:
    using OtherValues = std::map<std::string, Value, std::less<>>;

    // The place of the property in the table, none for a name the table lacks.
    std::optional<size_t> placeInTable(std::string_view name) const;
    // The value at a place in the table; unset past the values held.
    const Value* heldAt(size_t place) const;

    // The values of the table's properties by their place in the table: one block per record
    // rather than a node and a copy of the name per property.
    PropertySlots values_;
    // Values set under names the table lacks; none until the first is set, as few records have
    // any.
    std::unique_ptr<OtherValues> others_;
};

} // namespace payment
