/*
 * Builds one fixed table of pointers to the payment package's record class descriptions and hands
 * it out by reference. The payment records fuzz target takes the first byte of its input modulo
 * the table's length as an index, then uses the chosen class twice: to read the parsed JSON as a
 * single record, and to read it as an array of such records. A position in the table is therefore
 * part of the meaning of every stored input, and the order of the entries matters as much as their
 * presence. The table holds addresses only; the descriptions belong to the record classes
 * themselves.
 */
#pragma once

// Every record class the back end's answers are read into, each a possible root of an answer;
// the families the seeds were written for first, so that a seed's first byte still picks its own.

#include "payment/model/KLVCheckoutPreference.h"
#include "payment/model/KLVFirmware.h"
#include "payment/model/KLVFirmwareUpdateInfo.h"
#include "payment/model/KLVJSAccountActivation.h"
#include "payment/model/KLVJSAccountDetails.h"
#include "payment/model/KLVJSAccountSignup.h"
#include "payment/model/KLVJSCheckoutCardScheme.h"
#include "payment/model/KLVJSCheckoutObject.h"
#include "payment/model/KLVJSCheckoutReader.h"
#include "payment/model/KLVJSCheckoutTransaction.h"
#include "payment/model/KLVJSCheckoutTxGwResult.h"
#include "payment/model/KLVJSCheckoutTxGwResultInternal.h"
#include "payment/model/KLVJSCobrandingImage.h"
#include "payment/model/KLVJSCobrandingImageWrapper.h"
#include "payment/model/KLVJSHistoryBaseItem.h"
#include "payment/model/KLVJSHistoryDetailItem.h"
#include "payment/model/KLVJSHistoryDetailResponse.h"
#include "payment/model/KLVJSHistoryEventItem.h"
#include "payment/model/KLVJSHistoryListItem.h"
#include "payment/model/KLVJSHistoryListResponse.h"
#include "payment/model/KLVJSHistoryPaymentDetail.h"
#include "payment/model/KLVJSHistoryPayoutDeduction.h"
#include "payment/model/KLVJSHistoryPayoutDetail.h"
#include "payment/model/KLVJSHistoryProduct.h"
#include "payment/model/KLVJSHistoryRefundDetail.h"
#include "payment/model/KLVJSHistoryTransactionInfo.h"
#include "payment/model/KLVJSImageResource.h"
#include "payment/model/KLVJSPhoneValidationRule.h"
#include "payment/model/KLVJSProposal.h"
#include "payment/model/KLVJSSignupButton.h"
#include "payment/model/KLVJSSignupConfirmation.h"
#include "payment/model/KLVJSSignupDirective.h"
#include "payment/model/KLVJSSignupError.h"
#include "payment/model/KLVJSSignupFieldAccessory.h"
#include "payment/model/KLVJSSignupFieldSelectionGroup.h"
#include "payment/model/KLVJSSignupFieldSelectionGroupItem.h"
#include "payment/model/KLVJSSignupGenericTableScreen.h"
#include "payment/model/KLVJSSignupImageTableSection.h"
#include "payment/model/KLVJSSignupInformationScreen.h"
#include "payment/model/KLVJSSignupNotification.h"
#include "payment/model/KLVJSSignupOwnerScreen.h"
#include "payment/model/KLVJSSignupPhoneSpec.h"
#include "payment/model/KLVJSSignupPollScreen.h"
#include "payment/model/KLVJSSignupScreen.h"
#include "payment/model/KLVJSSignupStep.h"
#include "payment/model/KLVJSSignupTableFieldSet.h"
#include "payment/model/KLVJSSignupTableFieldSetCreditCard.h"
#include "payment/model/KLVJSSignupTableFieldSetCreditCardMembers.h"
#include "payment/model/KLVJSSignupTableImageSectionField.h"
#include "payment/model/KLVJSSignupTableSection.h"
#include "payment/model/KLVJSSignupTableSectionField.h"
#include "payment/model/KLVJSSignupTableSectionGenericField.h"
#include "payment/model/KLVJSSignupToggleCondition.h"
#include "payment/model/KLVJSSignupUploadImageScreen.h"
#include "payment/model/KLVJSSignupValidation.h"
#include "payment/model/KLVJSSwitchControl.h"
#include "payment/model/KLVJSTransactionProgressAnimation.h"
#include "payment/model/KLVJSTransactionProgressScreen.h"
#include "payment/model/KLVJSTransactionSummary.h"
#include "payment/model/KLVSlideShow.h"
#include "payment/model/KLVSlideShowConfiguration.h"
#include "payment/model/KLVSlideShowLocalization.h"
#include "payment/model/KLVSlideShowSlide.h"
#include "payment/model/NRVJSAdyenCredentials.h"
#include "payment/model/NRVJSAffiliate.h"
#include "payment/model/NRVJSBankAccountStatus.h"
#include "payment/model/NRVJSBankDetails.h"
#include "payment/model/NRVJSBusinessDetails.h"
#include "payment/model/NRVJSCard.h"
#include "payment/model/NRVJSCheckoutResult.h"
#include "payment/model/NRVJSCountry.h"
#include "payment/model/NRVJSCurrency.h"
#include "payment/model/NRVJSCustomItem.h"
#include "payment/model/NRVJSPrice.h"
#include "payment/model/NRVJSPriceIdItem.h"
#include "payment/model/NRVJSProduct.h"
#include "payment/model/NRVJSShelf.h"
#include "payment/model/NRVJSUserDetails.h"
#include "payment/model/NRVJSVat.h"
#include "payment/model/RecordClass.h"

#include <array>

namespace fuzz {

// The array is a function-local static, so it is filled on the first call and later calls cost
// only a check, which matters in a target run very many times. Being inline, the function can be
// included in several sources of one program and they still share a single table. The caller must
// reduce its index first, as operator[] checks no bounds: readAnswer does so with family %
// classes.size(), so byte 78 gives the last entry, 79 wraps round to the first, and 200 gives
// index 42, since 200 - 2 * 79 = 42.
inline const std::array<const payment::RecordClass*, 79>& recordClasses() {
    // The length is written out here and in the return type, and both must change together with
    // the list. One entry too many does not compile, but one too few does: aggregate
    // initialisation fills the rest with null pointers, and readAnswer calls read through the
    // pointer without a test. Put a new class at the end: inserting one earlier shifts all those
    // after it, so that stored inputs pick other classes. Even at the end, the new length changes
    // the remainder for larger bytes: with 80 entries, byte 80 gives index 0, where with 79 it
    // gives index 1. Bytes 0 to 78 keep their class.
    static const std::array<const payment::RecordClass*, 79> classes = {
        &payment::KLVJSCheckoutObject::recordClass(),
        &payment::NRVJSCheckoutResult::recordClass(),
        &payment::KLVJSCheckoutTxGwResult::recordClass(),
        &payment::KLVCheckoutPreference::recordClass(),
        &payment::NRVJSShelf::recordClass(),
        &payment::NRVJSProduct::recordClass(),
        &payment::KLVFirmwareUpdateInfo::recordClass(),
        &payment::KLVSlideShowConfiguration::recordClass(),
        &payment::KLVJSSignupStep::recordClass(),
        &payment::KLVJSSignupScreen::recordClass(),
        &payment::KLVJSTransactionProgressScreen::recordClass(),
        &payment::KLVJSProposal::recordClass(),
        &payment::NRVJSCard::recordClass(),
        &payment::KLVJSAccountDetails::recordClass(),
        &payment::KLVJSHistoryListResponse::recordClass(),
        &payment::KLVJSHistoryDetailResponse::recordClass(),
        &payment::KLVJSAccountSignup::recordClass(),
        &payment::KLVFirmware::recordClass(),
        &payment::KLVJSAccountActivation::recordClass(),
        &payment::KLVJSCheckoutCardScheme::recordClass(),
        &payment::KLVJSCheckoutReader::recordClass(),
        &payment::KLVJSCheckoutTransaction::recordClass(),
        &payment::KLVJSCheckoutTxGwResultInternal::recordClass(),
        &payment::KLVJSCobrandingImage::recordClass(),
        &payment::KLVJSCobrandingImageWrapper::recordClass(),
        &payment::KLVJSHistoryBaseItem::recordClass(),
        &payment::KLVJSHistoryDetailItem::recordClass(),
        &payment::KLVJSHistoryEventItem::recordClass(),
        &payment::KLVJSHistoryListItem::recordClass(),
        &payment::KLVJSHistoryPaymentDetail::recordClass(),
        &payment::KLVJSHistoryPayoutDeduction::recordClass(),
        &payment::KLVJSHistoryPayoutDetail::recordClass(),
        &payment::KLVJSHistoryProduct::recordClass(),
        &payment::KLVJSHistoryRefundDetail::recordClass(),
        &payment::KLVJSHistoryTransactionInfo::recordClass(),
        &payment::KLVJSImageResource::recordClass(),
        &payment::KLVJSPhoneValidationRule::recordClass(),
        &payment::KLVJSSignupButton::recordClass(),
        &payment::KLVJSSignupConfirmation::recordClass(),
        &payment::KLVJSSignupDirective::recordClass(),
        &payment::KLVJSSignupError::recordClass(),
        &payment::KLVJSSignupFieldAccessory::recordClass(),
        &payment::KLVJSSignupFieldSelectionGroup::recordClass(),
        &payment::KLVJSSignupFieldSelectionGroupItem::recordClass(),
        &payment::KLVJSSignupGenericTableScreen::recordClass(),
        &payment::KLVJSSignupImageTableSection::recordClass(),
        &payment::KLVJSSignupInformationScreen::recordClass(),
        &payment::KLVJSSignupNotification::recordClass(),
        &payment::KLVJSSignupOwnerScreen::recordClass(),
        &payment::KLVJSSignupPhoneSpec::recordClass(),
        &payment::KLVJSSignupPollScreen::recordClass(),
        &payment::KLVJSSignupTableFieldSet::recordClass(),
        &payment::KLVJSSignupTableFieldSetCreditCard::recordClass(),
        &payment::KLVJSSignupTableFieldSetCreditCardMembers::recordClass(),
        &payment::KLVJSSignupTableImageSectionField::recordClass(),
        &payment::KLVJSSignupTableSection::recordClass(),
        &payment::KLVJSSignupTableSectionField::recordClass(),
        &payment::KLVJSSignupTableSectionGenericField::recordClass(),
        &payment::KLVJSSignupToggleCondition::recordClass(),
        &payment::KLVJSSignupUploadImageScreen::recordClass(),
        &payment::KLVJSSignupValidation::recordClass(),
        &payment::KLVJSSwitchControl::recordClass(),
        &payment::KLVJSTransactionProgressAnimation::recordClass(),
        &payment::KLVJSTransactionSummary::recordClass(),
        &payment::KLVSlideShow::recordClass(),
        &payment::KLVSlideShowLocalization::recordClass(),
        &payment::KLVSlideShowSlide::recordClass(),
        &payment::NRVJSAdyenCredentials::recordClass(),
        &payment::NRVJSAffiliate::recordClass(),
        &payment::NRVJSBankAccountStatus::recordClass(),
        &payment::NRVJSBankDetails::recordClass(),
        &payment::NRVJSBusinessDetails::recordClass(),
        &payment::NRVJSCountry::recordClass(),
        &payment::NRVJSCurrency::recordClass(),
        &payment::NRVJSCustomItem::recordClass(),
        &payment::NRVJSPrice::recordClass(),
        &payment::NRVJSPriceIdItem::recordClass(),
        &payment::NRVJSUserDetails::recordClass(),
        &payment::NRVJSVat::recordClass(),
    };
    // The reference stays valid until static objects are destroyed at exit, so a caller can keep
    // it, or an entry taken from it, from one run to the next. Both the array and the classes it
    // points to are const, so no input can change what a later one picks. One byte has 256 values,
    // enough to reach all 79 entries, though not evenly: 256 = 3 * 79 + 19, so indexes 0 to 18 are
    // each picked by four byte values and the others by three. A table of more than 256 entries
    // would leave its tail out of reach of a single byte.
    return classes;
}

} // namespace fuzz
