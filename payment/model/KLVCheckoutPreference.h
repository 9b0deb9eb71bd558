/*
 * Gives typed access to a reader choice and answers which reader kinds it covers. The accessors
 * read and write the record's stored properties by name, and the support checks all test the mask
 * that `readerMask()` derives from the keywords. Equality and hash rest on the identifier alone.
 */
#pragma once

#include "payment/model/JSONRecord.h"
#include "payment/model/KLVJSImageResource.h"
#include "payment/model/OptionalValue.h"
#include "payment/model/ZUDReaderMask.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace payment {

// A reader choice the merchant's settings offer; its keywords name the reader kinds it covers.
class KLVCheckoutPreference : public JSONRecord<KLVCheckoutPreference> {
public:
    static constexpr const char* kClassName = "KLVCheckoutPreference";

    // The names used by the accessors below are this table's property names, not JSON keys:
    // "identifier" is read from "id", "subtitle" from "text" and "imageResource" from "images".
    const TablePtr& jsonDescriptors() const override;

    std::optional<std::string> title() const { return stringValue("title"); }
    void setTitle(const std::optional<std::string>& v) { setValue("title", optionalValue(v)); }
    const Json* identifier() const { return numberValue("identifier"); }
    // Changing the identifier changes `hash()` and `isEqual`, so avoid it while the preference
    // sits in a hashed container.
    void setIdentifier(const std::optional<Json>& v) { setValue("identifier", optionalValue(v)); }
    std::optional<std::string> subtitle() const { return stringValue("subtitle"); }
    void setSubtitle(const std::optional<std::string>& v) {
        setValue("subtitle", optionalValue(v));
    }
    std::vector<std::string> keywords() const { return stringArray("keywords"); }
    std::shared_ptr<KLVJSImageResource> imageResource() const {
        return recordValue<KLVJSImageResource>("imageResource");
    }
    void setImageResource(const std::shared_ptr<KLVJSImageResource>& v) {
        setValue("imageResource", optionalRecord(v));
    }

    long readerMask() const;
    // Every bit of `mask` must be covered, so a mask joining two kinds needs both keywords; a mask
    // of 0 is met by any preference.
    bool isSupportedMask(long mask) const { return (readerMask() & mask) == mask; }
    bool isPinPlusReaderPreference() const { return isSupportedMask(ZUDReaderMaskPinPlus); }
    bool isBluepadReaderPreference() const { return isSupportedMask(ZUDReaderMaskBluepad); }
    bool isAdyen() const { return isSupportedMask(ZUDReaderMaskAdyen); }
    bool supportsTerminalSetup() const {
        return isPinPlusReaderPreference() || isBluepadReaderPreference() || isAdyen();
    }
    // None when there is no image resource or when the resource has no address.
    std::optional<std::string> imageURLString() const;

    // Preferences are the same when their identifiers are; one without an identifier equals
    // nothing, not even itself.
    bool isEqual(const NRVJSONObject* other) const;
    std::size_t hash() const;
};

} // namespace payment
