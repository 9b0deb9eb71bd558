#include "payment/forms/QElement.h"

#include "payment/forms/QDialogController.h"
#include "payment/forms/QSection.h"

namespace payment {

namespace ui = platform::ui;

QRootElement* QElement::root() const {
    return section_ ? section_->rootElement() : nullptr;
}

std::shared_ptr<ui::TableViewCell> QElement::getCellForTableView(ui::TableView& table,
                                                                 QDialogController*) {
    auto cell = table.dequeueReusableCell(reuseIdentifier());
    if (!cell)
        cell = ui::make<ui::TableViewCell>(ui::TableViewCellStyle::Default, reuseIdentifier());
    return cell;
}

void QElement::selected(ui::TableView& table, QDialogController* controller, ui::IndexPath path) {
    handleElementSelected(controller);
    table.deselectRowAtIndexPath(path, true);
}

void QElement::handleElementSelected(QDialogController* controller) {
    if (controller && controllerAction_)
        controller->performAction(*controllerAction_, *this);
}

const Json* QElement::valueForKeyIn(const Json& object) const {
    if (!key_ || !object.is_object())
        return nullptr;
    auto found = object.find(*key_);
    return found == object.end() ? nullptr : &*found;
}

} // namespace payment
