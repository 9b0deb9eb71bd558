/*
 * Maps a reader choice from JSON and derives its reader mask, image address and identity from the
 * mapped properties. The mask is worked out from the keywords on each call, so nothing derived
 * needs refreshing when a property changes.
 */
#include "payment/model/KLVCheckoutPreference.h"

#include "payment/model/JSONObjectArrayDescriptor.h"

#include <algorithm>
#include <functional>
#include <utility>

namespace payment {

namespace {

// Keywords are matched whole and case-sensitively; a new reader kind needs a row here before
// `readerMask` can report it.
const std::pair<const char*, ZUDReaderMask> kReaderKeywords[] = {
    {"dez+", ZUDReaderMaskPinPlus},
    {"datecs", ZUDReaderMaskDatecs},
    {"air", ZUDReaderMaskBluepad},
    {"miura-adyen", ZUDReaderMaskAdyen},
};

} // namespace

const TablePtr& KLVCheckoutPreference::jsonDescriptors() const {
    using D = JSONObjectDescriptor;
    // Built on the first call and then shared by all instances.
    static const TablePtr table = std::make_shared<const DescriptorTable>(DescriptorTable{
        {"title", D::descriptorForStringWithDefaultWithJsonKey("title")},
        {"identifier", D::descriptorForNumberWithDefaultWithJsonKey("id")},
        {"subtitle", D::descriptorForStringWithDefaultWithJsonKey("text", true)},
        {"keywords", JSONObjectArrayDescriptor::descriptorWithJsonKey(
                         "keywords", ValueType::string(), Value(""), true)},
        {"imageResource", D::descriptorWithJsonKey(
                              "images", ValueType::record<KLVJSImageResource>(), Value(), true)},
    });
    return table;
}

long KLVCheckoutPreference::readerMask() const {
    const std::vector<std::string> words = keywords();
    long mask = 0;
    // Walks the known keywords, so unknown words add nothing and repeats do no harm: "dez+", "air"
    // and "foo" give ZUDReaderMaskPinPlus | ZUDReaderMaskBluepad.
    for (const auto& [keyword, bit] : kReaderKeywords) {
        if (std::find(words.begin(), words.end(), keyword) != words.end()) {
            mask |= bit;
        }
    }
    return mask;
}

std::optional<std::string> KLVCheckoutPreference::imageURLString() const {
    const std::shared_ptr<KLVJSImageResource> images = imageResource();
    return images ? images->urlString() : std::nullopt;
}

bool KLVCheckoutPreference::isEqual(const NRVJSONObject* other) const {
    // The cast yields null for a null pointer as well as for a record of another class, so both
    // compare unequal.
    const auto* preference = dynamic_cast<const KLVCheckoutPreference*>(other);
    if (!preference) {
        return false;
    }
    const Json* mine = identifier();
    const Json* theirs = preference->identifier();
    return mine && theirs && numbersEqual(*mine, *theirs);
}

std::size_t KLVCheckoutPreference::hash() const {
    const std::optional<double> id = doubleValue("identifier");
    // Hashes the numeric value rather than the JSON form, so identifiers 5 and 5.0 share a hash.
    // Preferences without an identifier all get 0.
    return id ? std::hash<double>{}(*id) : 0;
}

} // namespace payment
