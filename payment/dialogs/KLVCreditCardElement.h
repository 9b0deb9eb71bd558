#pragma once

#include "payment/forms/QEntryElement.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace payment {

class KLVCreditCardCell;
class KLVJSSignupTableFieldSetCreditCard;
class KLVJSSignupTableSectionGenericField;

// One form row for a whole card: a text entry per member field of the card field set, and the
// texts entered, by member key, in `dataDict`. The members are made once, when a cell is first
// prepared with the element, and live as long as it; the texts are wiped when it goes, which is
// when the checkout or signup flow that showed it ends.
class KLVCreditCardElement : public QEntryElement {
public:
    KLVCreditCardElement() = default;
    KLVCreditCardElement(const KLVCreditCardElement&) = delete;
    KLVCreditCardElement& operator=(const KLVCreditCardElement&) = delete;
    ~KLVCreditCardElement() override;

    // The field set the element was made from, none when it was made without one.
    std::shared_ptr<KLVJSSignupTableFieldSetCreditCard> fieldSet() const;

    // Member key to the text last entered there (an object); null before a cell was requested.
    const Json& dataDict() const { return dataDict_; }
    void setDataValue(const std::string& memberKey, const std::string& text);
    // The members in the field set's display order; none before a cell was requested.
    const std::optional<std::vector<QElement::Ptr>>& entryElements() const { return members_; }

    // Makes the members from the field set and seeds `dataDict` with their defaults; later calls
    // change nothing.
    void createEntryElementsIfNeeded();

    // Valid when members exist and each is valid; none made yet (no cell requested) is invalid.
    bool isValidInputDuringEntry(bool duringEntry, bool ignoreOptional) const override;
    // A copy of `dataDict` under the element's key: results outlive the form and must not keep
    // reading (or be wiped with) the element's own texts.
    void fetchValueIntoObject(Json& object) const override;
    void bindToObject(const Json&) override {}
    std::shared_ptr<platform::ui::TableViewCell>
    getCellForTableView(platform::ui::TableView& table, QDialogController* controller) override;

    // Overwrites every text of the card (entries and members) with zeros and forgets it.
    void wipeCardData();

protected:
    virtual std::shared_ptr<KLVCreditCardCell> makeCell() const = 0;
    // Whether a member's default value is copied into `dataDict` when the members are made.
    virtual bool seedsDefaultFor(const std::string&) const { return true; }
    // Makes one member from its field; none when the field gives no element.
    virtual QElement::Ptr
    makeMember(const std::shared_ptr<KLVJSSignupTableSectionGenericField>& field);

private:
    Json dataDict_;
    std::optional<std::vector<QElement::Ptr>> members_;
};

} // namespace payment
