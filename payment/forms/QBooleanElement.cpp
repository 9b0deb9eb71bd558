/*
 * Shows a boolean as a row's checkmark and moves it to and from a JSON object. value_ is the one
 * state behind both: binding and taps write it, the cell and the object are filled from it.
 */
#include "payment/forms/QBooleanElement.h"

#include "platform/ui/Label.h"

namespace payment {

namespace ui = platform::ui;

void QBooleanElement::fetchValueIntoObject(Json& object) const {
    if (key() && object.is_object())
        object[*key()] = value_;
}

void QBooleanElement::bindToObject(const Json& object) {
    const Json* value = valueForKeyIn(object);
    // A value of another type, such as the string "true" or the number 1, leaves value_ as it was.
    if (value && value->is_boolean())
        value_ = value->get<bool>();
}

std::shared_ptr<ui::TableViewCell> QBooleanElement::getCellForTableView(ui::TableView& table,
                                                                        QDialogController* c) {
    auto cell = QElement::getCellForTableView(table, c);
    cell->textLabel()->setText(title_.value_or(""));
    cell->setAccessoryType(value_ ? ui::TableViewCellAccessoryType::Checkmark
                                  : ui::TableViewCellAccessoryType::None);
    return cell;
}

void QBooleanElement::selected(ui::TableView& table, QDialogController* controller,
                               ui::IndexPath path) {
    if (!enabled())
        return;
    // Flipped before QElement::selected, so whatever that call runs reads the new value.
    value_ = !value_;
    if (auto* cell = table.cellForRowAtIndexPath(path))
        cell->setAccessoryType(value_ ? ui::TableViewCellAccessoryType::Checkmark
                                      : ui::TableViewCellAccessoryType::None);
    QElement::selected(table, controller, path);
}

} // namespace payment
