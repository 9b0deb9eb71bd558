/*
 * Translates back-end codes into enums by their place in a list: one shared helper finds the
 * code's position, counting from 1, and each public function casts that number to its own enum.
 * The order of names in a list must therefore be the order of the enumerators in the header. A
 * name added, removed or moved on one side only would shift the meaning of the codes after it
 * without a compile error.
 */
#include "payment/model/KLVJSHistoryCodes.h"

#include <algorithm>
#include <initializer_list>

namespace payment {

namespace {

// Chosen per code list by the callers of codeFor.
enum class Case { Exact, Insensitive };

// The position of the code in `names`, counting from 1; 0 when it is not there.
unsigned codeFor(const std::optional<std::string>& text, std::initializer_list<const char*> names,
                 Case compare) {
    if (!text || text->empty()) {
        return 0;
    }
    std::string code = *text;
    // Only the incoming code is changed, so the names in a case-insensitive list must themselves
    // be in upper case or they could never match.
    if (compare == Case::Insensitive) {
        // Only a to z are changed, whatever the locale: 'v' is 118, and 118 - 97 + 65 gives 86,
        // which is 'V'. Other bytes pass through as they are.
        std::transform(code.begin(), code.end(), code.begin(), [](unsigned char c) {
            return static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        });
    }
    // Starts at 1 because 0 is kept for Unknown.
    unsigned position = 1;
    for (const char* name : names) {
        if (code == name) {
            return position;
        }
        ++position;
    }
    return 0;
}

} // namespace

// For example, "visa" becomes "VISA", the second name, so the result is 2,
// KLVJSHistoryItemCardTypeVisa.
KLVJSHistoryItemCardType KLVJSHistoryItemCardTypeForString(const std::optional<std::string>& text) {
    return static_cast<KLVJSHistoryItemCardType>(
        codeFor(text,
                {"AMEX", "VISA", "VISA_VPAY", "VISA_ELECTRON", "MAESTRO", "MASTERCARD", "ELV",
                 "ELO", "JCB", "DINERS", "DISCOVER"},
                Case::Insensitive));
}

KLVJSHistoryItemPaymentType
KLVJSHistoryItemPaymentTypeForString(const std::optional<std::string>& text) {
    return static_cast<KLVJSHistoryItemPaymentType>(
        codeFor(text, {"POS", "CASH", "BALANCE", "BITCOIN", "MOTO"}, Case::Insensitive));
}

// Exact case is required: "REFUND" gives 2, "refund" gives 0.
KLVJSHistoryItemType KLVJSHistoryItemTypeForString(const std::optional<std::string>& text) {
    return static_cast<KLVJSHistoryItemType>(
        codeFor(text, {"PAYMENT", "REFUND", "PAYOUT", "CHARGE_BACK"}, Case::Exact));
}

// Numbers do not carry over between enums: "REFUND" is 1 here but 2 as an item type, so always
// translate from the text.
KLVJSHistoryDeductionType
KLVJSHistoryDeductionTypeForString(const std::optional<std::string>& text) {
    return static_cast<KLVJSHistoryDeductionType>(
        codeFor(text, {"REFUND", "CHARGE_BACK", "BALANCE"}, Case::Exact));
}

// "CHARGE_BACK" is fifth here, though fourth among the item types and second among the deductions.
KLVJSHistoryItemStatus KLVJSHistoryItemStatusForString(const std::optional<std::string>& text) {
    return static_cast<KLVJSHistoryItemStatus>(codeFor(
        text,
        {"SUCCESSFUL", "FAILED", "CANCELLED", "REFUNDED", "CHARGE_BACK", "PAID_OUT", "SCHEDULED"},
        Case::Exact));
}

KLVJSHistoryItemPayoutPlan
KLVJSHistoryItemPayoutPlanForString(const std::optional<std::string>& text) {
    return static_cast<KLVJSHistoryItemPayoutPlan>(codeFor(
        text, {"SINGLE_PAYMENT", "TRUE_INSTALLMENT", "ACCELERATED_INSTALLMENT"}, Case::Exact));
}

// "bank_account" is accepted as well as "BANK_ACCOUNT"; both give 1.
KLVJSHistoryItemPayoutType
KLVJSHistoryItemPayoutTypeForString(const std::optional<std::string>& text) {
    return static_cast<KLVJSHistoryItemPayoutType>(
        codeFor(text, {"BANK_ACCOUNT", "PREPAID_CARD", "BALANCE"}, Case::Insensitive));
}

KLVJSHistoryAccountType KLVJSHistoryAccountTypeForString(const std::optional<std::string>& text) {
    return static_cast<KLVJSHistoryAccountType>(codeFor(text, {"CREDIT", "DEBIT"}, Case::Exact));
}

// "pin" is raised to "PIN", the second name, and gives KLVRefundAuthenticationTypePin.
KLVRefundAuthenticationType
refundAuthenticationTypeForString(const std::optional<std::string>& text) {
    return static_cast<KLVRefundAuthenticationType>(
        codeFor(text, {"PASSWORD", "PIN"}, Case::Insensitive));
}

KLVRefundDisclaimerType refundDisclaimerTypeForString(const std::optional<std::string>& text) {
    return static_cast<KLVRefundDisclaimerType>(
        codeFor(text, {"CASH_REFUND", "SETTLED_DEDUCTION"}, Case::Insensitive));
}

} // namespace payment
