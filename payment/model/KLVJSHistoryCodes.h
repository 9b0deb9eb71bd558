/*
 * Defines the enums for history and refund codes and the functions that translate text into them.
 * Unknown is 0 in each enum and the other values count up from 1 in the order written, which is
 * the order of the names in the matching list of the source file. Enumerators and names must be
 * added or moved together. Some lists ignore case and others match exactly, so a code's spelling
 * matters in some functions only.
 */
#pragma once

#include <optional>
#include <string>

namespace payment {

// The back end's history codes as small integers; 0 for an empty, absent or unlisted code.

enum KLVJSHistoryItemCardType : unsigned {
    // Stated as 0 because the lookup gives 0 when it finds nothing; the enumerators below follow
    // from 1, up to Discover at 11.
    KLVJSHistoryItemCardTypeUnknown = 0,
    KLVJSHistoryItemCardTypeAmex,
    KLVJSHistoryItemCardTypeVisa,
    KLVJSHistoryItemCardTypeVisaVPay,
    KLVJSHistoryItemCardTypeVisaElectron,
    KLVJSHistoryItemCardTypeMaestro,
    KLVJSHistoryItemCardTypeMastercard,
    KLVJSHistoryItemCardTypeElv,
    KLVJSHistoryItemCardTypeElo,
    KLVJSHistoryItemCardTypeJcb,
    KLVJSHistoryItemCardTypeDiners,
    KLVJSHistoryItemCardTypeDiscover,
};

// KLVJSHistoryDetailItem can replace this value with one set by the program, where 0, Unknown,
// means that nothing was set.
enum KLVJSHistoryItemPaymentType : unsigned {
    KLVJSHistoryItemPaymentTypeUnknown = 0,
    KLVJSHistoryItemPaymentTypePos,
    KLVJSHistoryItemPaymentTypeCash,
    KLVJSHistoryItemPaymentTypeBalance,
    KLVJSHistoryItemPaymentTypeBitcoin,
    KLVJSHistoryItemPaymentTypeMoto,
};

// Says what kind of entry it is; how it ended is a separate code, KLVJSHistoryItemStatus.
enum KLVJSHistoryItemType : unsigned {
    KLVJSHistoryItemTypeUnknown = 0,
    KLVJSHistoryItemTypePayment,
    KLVJSHistoryItemTypeRefund,
    KLVJSHistoryItemTypePayout,
    KLVJSHistoryItemTypeChargeBack,
};

// Shares code names with other enums but not their numbers: a charge-back is 2 here and 4 in
// KLVJSHistoryItemType.
enum KLVJSHistoryDeductionType : unsigned {
    KLVJSHistoryDeductionTypeUnknown = 0,
    KLVJSHistoryDeductionTypeRefund,
    KLVJSHistoryDeductionTypeChargeBack,
    KLVJSHistoryDeductionTypeBalance,
};

// Refunded, ChargeBack and PaidOut are states of their own, so a test for Successful alone leaves
// them out.
enum KLVJSHistoryItemStatus : unsigned {
    KLVJSHistoryItemStatusUnknown = 0,
    KLVJSHistoryItemStatusSuccessful,
    KLVJSHistoryItemStatusFailed,
    KLVJSHistoryItemStatusCancelled,
    KLVJSHistoryItemStatusRefunded,
    KLVJSHistoryItemStatusChargeBack,
    KLVJSHistoryItemStatusPaidOut,
    KLVJSHistoryItemStatusScheduled,
};

// Single payment is 1 and not 0, so a missing plan is not mistaken for it.
enum KLVJSHistoryItemPayoutPlan : unsigned {
    KLVJSHistoryItemPayoutPlanUnknown = 0,
    KLVJSHistoryItemPayoutPlanSinglePayment,
    KLVJSHistoryItemPayoutPlanTrueInstallment,
    KLVJSHistoryItemPayoutPlanAcceleratedInstallment,
};

// Balance is 3, the last name in its list; a new type added before it would change that number.
enum KLVJSHistoryItemPayoutType : unsigned {
    KLVJSHistoryItemPayoutTypeUnknown = 0,
    KLVJSHistoryItemPayoutTypeBankAccount,
    KLVJSHistoryItemPayoutTypePrepaidCard,
    KLVJSHistoryItemPayoutTypeBalance,
};

// An absent code gives Unknown, so do not treat "not credit" as debit.
enum KLVJSHistoryAccountType : unsigned {
    KLVJSHistoryAccountTypeUnknown = 0,
    KLVJSHistoryAccountTypeCredit,
    KLVJSHistoryAccountTypeDebit,
};

// Unknown covers an absent code and a method this program does not list, so it does not mean that
// no authentication is needed.
enum KLVRefundAuthenticationType : unsigned {
    KLVRefundAuthenticationTypeUnknown = 0,
    KLVRefundAuthenticationTypePassword,
    KLVRefundAuthenticationTypePin,
};

// Unknown also stands for an unlisted disclaimer, not just for the absence of one.
enum KLVRefundDisclaimerType : unsigned {
    KLVRefundDisclaimerTypeUnknown = 0,
    KLVRefundDisclaimerTypeCashRefund,
    KLVRefundDisclaimerTypeSettledDeduction,
};

// Case-insensitive.
KLVJSHistoryItemCardType KLVJSHistoryItemCardTypeForString(const std::optional<std::string>& text);
// Case-insensitive.
KLVJSHistoryItemPaymentType
KLVJSHistoryItemPaymentTypeForString(const std::optional<std::string>& text);
// Case-sensitive: only the upper-case spelling is recognised.
KLVJSHistoryItemType KLVJSHistoryItemTypeForString(const std::optional<std::string>& text);
KLVJSHistoryDeductionType
KLVJSHistoryDeductionTypeForString(const std::optional<std::string>& text);
// Case-sensitive, so "successful" in lower case gives Unknown.
KLVJSHistoryItemStatus KLVJSHistoryItemStatusForString(const std::optional<std::string>& text);
KLVJSHistoryItemPayoutPlan
KLVJSHistoryItemPayoutPlanForString(const std::optional<std::string>& text);
// Case-insensitive.
KLVJSHistoryItemPayoutType
KLVJSHistoryItemPayoutTypeForString(const std::optional<std::string>& text);
// Case-sensitive, with just "CREDIT" and "DEBIT" known.
KLVJSHistoryAccountType KLVJSHistoryAccountTypeForString(const std::optional<std::string>& text);
// Case-insensitive; the refund detail's operations use them.
KLVRefundAuthenticationType
refundAuthenticationTypeForString(const std::optional<std::string>& text);
KLVRefundDisclaimerType refundDisclaimerTypeForString(const std::optional<std::string>& text);

} // namespace payment
