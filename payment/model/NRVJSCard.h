#pragma once

#include "payment/model/Date.h"
#include "payment/model/JSONRecord.h"
#include "payment/model/NRVJSCardComponents.h"
#include "payment/model/OptionalValue.h"
#include "payment/model/ZUDReaderManagerCardDict.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace payment {

inline constexpr const char* NRVJSCardSchemaDatecs = "datecs";

enum NRVJSCardIssuer : int { NRVJSCardIssuerDefault = 1, NRVJSCardIssuerAmex = 2 };

enum NRVJSCardType : int {
    NRVJSCardTypeUnknown = 0,
    NRVJSCardTypeCreditCard = 1,
    NRVJSCardTypeAccountCard = 2,
};

// One payment card, whether swiped, keyed or read by the smart-card reader, in the form the
// back end receives it. Track 2 of a keyed card carries its CVV2: the JSON form goes to the
// back end as it is, but nothing here writes it to a log or a description.
class NRVJSCard : public JSONRecord<NRVJSCard> {
public:
    static constexpr const char* kClassName = "NRVJSCard";

    const TablePtr& jsonDescriptors() const override;

    static std::shared_ptr<NRVJSCard> cardWithTrack1(std::string_view track1,
                                                     std::string_view track2,
                                                     const std::string& track3,
                                                     const std::string& descriptor);
    // A keyed card; the year and month are expected as two digits each.
    static std::shared_ptr<NRVJSCard> cardWithCardNumber(std::string_view cardNumber,
                                                         const std::string& expMonth,
                                                         const std::string& expYear,
                                                         const std::optional<std::string>& cvv2);
    // None unless month, year and number are non-empty and the data is present.
    static std::shared_ptr<NRVJSCard>
    cardWithMaskedCardNumber(const std::string& maskedCardNumber, const std::string& expMonth,
                             const std::string& expYear,
                             const std::optional<std::string>& cardHolder,
                             const std::string& schema, const std::optional<platform::Bytes>& data);
    // None unless the dictionary holds the reader's info.
    static std::shared_ptr<NRVJSCard> cardWithDatecsCardInfo(const ZUDReaderManagerCardDict& dict);

    // None when the number has fewer than 8 characters once blanks are removed.
    static std::optional<NRVJSCardComponents>
    cardNumberDictWithCardNumberString(std::string_view cardNumber);
    static std::string formattedStringForTrack1(std::string_view cardNumber);
    static NRVJSCardIssuer cardIssuerForTrack1(std::string_view cardNumber);

    // A card stays valid through the last day of its expiry month in the device's time zone.
    static bool hasExpiredWithMonth(std::string_view month, std::string_view year);
    static bool hasExpiredWithMonth(std::string_view month, std::string_view year, Date now);

    // Derived from track 2 on first use; none when nothing can be derived.
    std::optional<NRVJSCardComponents> cardComponents() const;
    bool passesLuhnCheck() const;
    bool hasExpired() const;
    bool isManualEntry() const;
    bool hasValidCVV2() const;
    NRVJSCardType cardType() const;
    std::vector<std::string> track2Components() const;
    // One string per UTF-8 character; none for an empty text.
    static std::optional<std::vector<std::string>> charArrayFromString(std::string_view text);

    std::string description() const override;

    std::optional<std::string> track1() const { return stringValue("track1"); }
    void setTrack1(const std::optional<std::string>& v) { setValue("track1", optionalValue(v)); }
    std::optional<std::string> track2() const { return stringValue("track2"); }
    // A different track 2 drops the components derived from the old one.
    void setTrack2(const std::optional<std::string>& v);
    std::optional<std::string> track3() const { return stringValue("track3"); }
    void setTrack3(const std::optional<std::string>& v) { setValue("track3", optionalValue(v)); }
    std::optional<std::string> descriptor() const { return stringValue("descriptor"); }
    void setDescriptor(const std::optional<std::string>& v) {
        setValue("descriptor", optionalValue(v));
    }
    std::optional<std::string> schema() const { return stringValue("schema"); }
    void setSchema(const std::optional<std::string>& v) { setValue("schema", optionalValue(v)); }
    std::optional<std::string> base64packet() const { return stringValue("base64packet"); }
    void setBase64packet(const std::optional<std::string>& v) {
        setValue("base64packet", optionalValue(v));
    }

    const std::optional<NRVJSCardComponents>& cardComponentDict() const {
        return cardComponentDict_;
    }
    void setCardComponentDict(std::optional<NRVJSCardComponents> components) {
        cardComponentDict_ = std::move(components);
    }

protected:
    void propertyDidChange(const std::string& name) override;
    std::string describeProperty(const std::string& name, const Value& value) const override;

private:
    mutable std::optional<NRVJSCardComponents> cardComponentDict_;
};

} // namespace payment
