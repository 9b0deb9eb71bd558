/*
 * Builds a card row from four text entries whose order follows kEntryKeys. The constructor fills
 * every place, and the factory then swaps in entries made from the field set. The cell's text
 * fields write each edit into the entries, and checking and collecting read the entries alone, so
 * a cell can be made again without losing what was typed.
 */
#include "payment/dialogs/KLVPaymentCardElement.h"

#include "payment/dialogs/forms/KLVFormElementPlugins.h"
#include "payment/dialogs/forms/KLVSignupFormBuilder.h"
#include "payment/model/KLVJSSignupTableFieldSetCreditCard.h"
#include "platform/ui/TextField.h"

namespace payment {

namespace ui = platform::ui;

KLVPaymentCardElement::KLVPaymentCardElement() {
    setKey(std::string("credit_card"));
    // Each place holds an entry from the start, so the other methods use the entries without
    // testing for null.
    for (size_t i = 0; i < entries_.size(); ++i) {
        entries_[i] = std::make_shared<QEntryElement>();
        entries_[i]->setKey(std::string(kEntryKeys[i]));
    }
}

std::shared_ptr<KLVPaymentCardElement> KLVPaymentCardElement::elementWithFieldSet(
    const std::shared_ptr<KLVJSSignupTableFieldSetCreditCard>& set) {
    auto element = std::make_shared<KLVPaymentCardElement>();
    auto members = set ? set->fields() : nullptr;
    // Without a set or its members the loop does not run, and the plain entries stay.
    for (size_t i = 0; members && i < element->entries_.size(); ++i) {
        auto made = std::dynamic_pointer_cast<QEntryElement>(
            KLVSignupFormBuilder::createElementField(members->member(kEntryKeys[i])));
        // A member that does not become a text entry leaves the plain one in place. The key is set
        // again, so the card's dictionary has the expected names whatever the field calls itself.
        if (made) {
            made->setKey(std::string(kEntryKeys[i]));
            element->entries_[i] = made;
        }
    }
    if (set) {
        // The set's id replaces the default key "credit_card"; without an id the default stays.
        if (set->id()) {
            element->setKey(set->id());
        }
        element->setObject(set);
    }
    return element;
}

void KLVPaymentCardElement::registerWithFormBuilder() {
    // The hook holds one maker, so registering here replaces an earlier one.
    KLVFormElementPlugins::shared().paymentCardElement = [](const auto& set) -> QElement::Ptr {
        return elementWithFieldSet(set);
    };
}

std::shared_ptr<QEntryElement> KLVPaymentCardElement::entry(const std::string& key) const {
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (key == kEntryKeys[i]) {
            return entries_[i];
        }
    }
    return nullptr;
}

bool KLVPaymentCardElement::isValidInput() const {
    for (const auto& entry : entries_) {
        if (!entry->isValidInput()) {
            return false;
        }
    }
    return true;
}

void KLVPaymentCardElement::fetchValueIntoObject(Json& object) const {
    if (!key() || !object.is_object()) {
        return;
    }
    // The texts go into an object of their own, as in {"credit_card": {"number": ...}}, which
    // replaces what was under that key. Without a key nothing is written.
    Json card = Json::object();
    for (const auto& entry : entries_) {
        entry->fetchValueIntoObject(card);
    }
    object[*key()] = std::move(card);
}

// One row: the number over half the width, month, year and code sharing the rest. Each field
// writes what is typed into its entry.
std::shared_ptr<ui::TableViewCell> KLVPaymentCardElement::getCellForTableView(ui::TableView&,
                                                                              QDialogController*) {
    auto cell = ui::make<ui::TableViewCell>(ui::TableViewCellStyle::Default, reuseIdentifier());
    // Shares of the row in the order of the entries; they add up to 1.
    const double widths[] = {0.46, 0.16, 0.16, 0.22};
    double x = 0;
    for (size_t i = 0; i < entries_.size(); ++i) {
        auto field = ui::make<ui::TextField>();
        field->setPlaceholder(entries_[i]->placeholder().value_or(""));
        field->setText(entries_[i]->textValue().value_or(""));
        // Index 3 is "cvv", whose typing is masked.
        field->setSecureTextEntry(i == 3);
        // The field may outlive the entry, so its handler holds the entry weakly and ignores edits
        // once it is gone.
        std::weak_ptr<QEntryElement> weak = entries_[i];
        field->addAction(ui::ControlEvent::EditingChanged, [weak](ui::Control& sender) {
            auto entry = weak.lock();
            auto* typed = dynamic_cast<ui::TextField*>(&sender);
            if (entry && typed) {
                entry->setTextValue(typed->text());
            }
        });
        // Laid out for a width of 320: the number starts at 8 and is 139.2 wide, and the month
        // starts at 155.2, which leaves a gap of 8.
        field->setFrame({x * 320 + 8, 0, widths[i] * 320 - 8, 44});
        x += widths[i];
        cell->contentView().addSubview(field);
    }
    return cell;
}

} // namespace payment
