#pragma once

#include "payment/model/KLVJSHistoryEventItem.h"
#include "payment/model/KLVJSHistoryPaymentDetail.h"
#include "payment/model/KLVJSHistoryPayoutDetail.h"
#include "payment/model/KLVJSHistoryRefundDetail.h"

#include <memory>
#include <optional>
#include <string>

namespace payment {

// A place on earth in degrees; (-180, -180) is the invalid coordinate.
struct LocationCoordinate {
    double latitude = -180;
    double longitude = -180;

    static LocationCoordinate invalid() { return {}; }
    bool isValid() const {
        return latitude >= -90 && latitude <= 90 && longitude >= -180 && longitude <= 180;
    }
    bool operator==(const LocationCoordinate&) const = default;
};

// One transaction in detail, with its payment breakdown, payouts and refund terms; also an
// instalment of a payout.
class KLVJSHistoryDetailItem : public JSONRecord<KLVJSHistoryDetailItem, KLVJSHistoryEventItem> {
public:
    static constexpr const char* kClassName = "KLVJSHistoryDetailItem";

    const TablePtr& jsonDescriptors() const override;

    std::optional<std::string> identifier() const { return stringValue("identifier"); }
    std::optional<std::string> receiptCode() const { return stringValue("receiptCode"); }
    std::optional<std::string> transactionID() const { return stringValue("transactionID"); }
    const Json* locationDict() const { return dictionaryValue("locationDict"); }
    std::shared_ptr<KLVJSHistoryPaymentDetail> paymentDetail() const {
        return recordValue<KLVJSHistoryPaymentDetail>("paymentDetail");
    }
    std::shared_ptr<KLVJSHistoryPayoutDetail> payoutDetail() const {
        return recordValue<KLVJSHistoryPayoutDetail>("payoutDetail");
    }
    std::shared_ptr<KLVJSHistoryRefundDetail> refundDetail() const {
        return recordValue<KLVJSHistoryRefundDetail>("refundDetail");
    }
    void setRefundDetail(const std::shared_ptr<KLVJSHistoryRefundDetail>& v) {
        setValue("refundDetail", optionalRecord(v));
    }

    // The payment type set by setPaymentType when not 0, else the one the back end sent.
    KLVJSHistoryItemPaymentType paymentType() const override;
    void setPaymentType(unsigned paymentType) { paymentTypeOverride_ = paymentType; }
    bool isRefundable() const;
    // From the location's "latitude" and "longitude" when both are numbers and in range.
    LocationCoordinate coordinate() const;

private:
    unsigned paymentTypeOverride_ = 0;
};

} // namespace payment
