/*
 * Maps the properties of a checkout caller to their JSON keys, adds the caller's tags to the JSON
 * form and masks the key in descriptions. The table covers the plain string properties. The tags
 * live in a separate member, so proxyForJson adds them to the form the base class has built.
 */
#include "payment/model/NRVJSAffiliate.h"

namespace payment {

const TablePtr& NRVJSAffiliate::jsonDescriptors() const {
    using D = JSONObjectDescriptor;
    static const TablePtr table = std::make_shared<const DescriptorTable>(DescriptorTable{
        {"key", D::descriptorForStringWithJsonKey("key")},
        {"sourceApplication", D::descriptorForStringWithJsonKey("app_id")},
        {"currencyCode", D::descriptorForStringWithJsonKey("currency")},
        {"foreignTransactionID", D::descriptorForStringWithJsonKey("foreign_transaction_id", true)},
    });
    return table;
}

Json NRVJSAffiliate::proxyForJson() const {
    Json out = NRVJSONObject::proxyForJson();
    // The base form goes out unchanged when there are no tags, and the write below by key needs an
    // object.
    if (!tagDict_ || !tagDict_->is_object() || tagDict_->empty() || !out.is_object()) {
        return out;
    }
    Json tags = Json::object();
    for (const auto& [name, tag] : tagDict_->items()) {
        // A tag that is not a string is dropped: {"a":"x","b":1} is sent as {"a":"x"}. If no tag
        // is a string, "tags" is still written, as an empty object.
        if (tag.is_string()) {
            tags[name] = tag;
        }
    }
    out["tags"] = std::move(tags);
    return out;
}

std::string NRVJSAffiliate::describeProperty(const std::string& name, const Value& value) const {
    // An unset key goes on to the base class, so a description can still tell a missing key from a
    // masked one.
    if (name == "key" && !value.isUnset()) {
        return "<masked>";
    }
    return NRVJSONObject::describeProperty(name, value);
}

} // namespace payment
