/*
 * Keeps the typed texts of one card in a JSON object and the matching entry elements in a list,
 * both of which start out unset. Asking for a table cell first makes the members from the field
 * set, then binds the cell to this element. Reading the result copies the JSON object under the
 * element's key. Destruction goes through the same wipe that callers can trigger themselves.
 */
#include "payment/dialogs/KLVCreditCardElement.h"

#include "payment/dialogs/KLVCreditCardCell.h"
#include "payment/dialogs/KLVManualEntryCardDetails.h"
#include "payment/forms/KLVSignupFormBuilder.h"
#include "payment/model/KLVJSSignupTableFieldSetCreditCard.h"

namespace payment {

namespace ui = platform::ui;

KLVCreditCardElement::~KLVCreditCardElement() {
    wipeCardData();
}

std::shared_ptr<KLVJSSignupTableFieldSetCreditCard> KLVCreditCardElement::fieldSet() const {
    // Null both when there is no object and when the object is another kind of record.
    return std::dynamic_pointer_cast<KLVJSSignupTableFieldSetCreditCard>(object());
}

void KLVCreditCardElement::setDataValue(const std::string& memberKey, const std::string& text) {
    if (!dataDict_.is_object()) {
        dataDict_ = Json::object();
    }
    Json& slot = dataDict_[memberKey];
    // The old text is overwritten before the new one is assigned; a plain assignment would drop
    // the old characters without clearing them.
    KLVManualEntryCardDetails::wipe(slot);
    slot = text;
}

QElement::Ptr KLVCreditCardElement::makeMember(
    const std::shared_ptr<KLVJSSignupTableSectionGenericField>& field) {
    return KLVSignupFormBuilder::createElementField(field);
}

void KLVCreditCardElement::createEntryElementsIfNeeded() {
    if (!dataDict_.is_object()) {
        dataDict_ = Json::object();
    }
    // An empty list does not count as made, so a field set that yielded no members is tried again
    // at the next call.
    if (members_ && !members_->empty()) {
        return;
    }
    members_.emplace();
    auto set = fieldSet();
    if (!set) {
        return;
    }
    for (const auto& field : set->displayedFields()) {
        auto id = field->id();
        auto value = field->defaultValue();
        // A text already stored under the key wins over the default.
        if (id && value && seedsDefaultFor(*id) && !dataDict_.contains(*id)) {
            dataDict_[*id] = *value;
        }
        if (auto member = makeMember(field)) {
            members_->push_back(std::move(member));
        }
    }
}

bool KLVCreditCardElement::isValidInputDuringEntry(bool duringEntry, bool ignoreOptional) const {
    if (!members_) {
        return false;
    }
    for (const auto& member : *members_) {
        // Members that do not implement the validation interface cannot make the card invalid.
        auto* checks = dynamic_cast<const KLVEntryElementValidation*>(member.get());
        if (checks && !checks->isValidInputDuringEntry(duringEntry, ignoreOptional)) {
            return false;
        }
    }
    return true;
}

void KLVCreditCardElement::fetchValueIntoObject(Json& object) const {
    if (!key() || !object.is_object()) {
        return;
    }
    object[*key()] = dataDict_.is_object() ? dataDict_ : Json::object();
}

std::shared_ptr<ui::TableViewCell>
KLVCreditCardElement::getCellForTableView(ui::TableView& table, QDialogController* controller) {
    createEntryElementsIfNeeded();
    auto cell =
        std::dynamic_pointer_cast<KLVCreditCardCell>(table.dequeueReusableCell(reuseIdentifier()));
    if (!cell) {
        cell = makeCell();
    }
    cell->prepareForElement(std::static_pointer_cast<QEntryElement>(shared_from_this()), &table,
                            controller);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    return cell;
}

void KLVCreditCardElement::wipeCardData() {
    KLVManualEntryCardDetails::wipe(dataDict_);
    if (dataDict_.is_object()) {
        dataDict_ = Json::object();
    }
    if (!members_) {
        return;
    }
    // The members hold texts of their own, so clearing the dictionary alone would leave those
    // behind.
    for (const auto& member : *members_) {
        if (auto* entry = dynamic_cast<QEntryElement*>(member.get())) {
            entry->wipeTextValue();
        }
    }
}

} // namespace payment
