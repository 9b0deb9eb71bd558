/*
 * A form row finds its root through its section, hands the table a plain cell, looks up its own
 * value in a JSON object by key, and turns a tap into a named action that the controller passes on
 * to a handler.
 */
#include "payment/dialogs/forms/QElement.h"

#include "payment/dialogs/forms/QSection.h"
#include "payment/dialogs/forms/QuickDialogController.h"

namespace payment {

namespace ui = platform::ui;

QRootElement* QElement::root() const {
    return section_ ? section_->rootElement() : nullptr;
}

std::shared_ptr<ui::TableViewCell> QElement::getCellForTableView(ui::TableView& table,
                                                                 QuickDialogController*) {
    // The lookup and the new cell use the same identifier, so a cell made here can be found again
    // for a later row.
    auto cell = table.dequeueReusableCell(reuseIdentifier());
    if (!cell)
        cell = ui::make<ui::TableViewCell>(ui::TableViewCellStyle::Default, reuseIdentifier());
    return cell;
}

void QElement::selected(ui::TableView& table, QuickDialogController* controller,
                        ui::IndexPath path) {
    handleElementSelected(controller);
    table.deselectRowAtIndexPath(path, true);
}

void QElement::handleElementSelected(QuickDialogController* controller) {
    if (controller && controllerAction_)
        controller->performAction(*controllerAction_, *this);
}

const Json* QElement::valueForKeyIn(const Json& object) const {
    // The returned pointer refers into `object`, so it is good only while the caller keeps that
    // object unchanged.
    if (!key_ || !object.is_object())
        return nullptr;
    auto found = object.find(*key_);
    return found == object.end() ? nullptr : &*found;
}

} // namespace payment
