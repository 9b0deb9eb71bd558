/*
 * Draws one choice on the base class's cell and, on a tap, reports the pick before closing the
 * list in the way that suits how it was opened.
 */
#include "payment/forms/QRadioChoiceElement.h"

#include "payment/forms/QDialogController.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"

namespace payment {

namespace ui = platform::ui;

std::shared_ptr<ui::TableViewCell> QRadioChoiceElement::getCellForTableView(ui::TableView& table,
                                                                            QDialogController* c) {
    auto cell = QElement::getCellForTableView(table, c);
    cell->textLabel()->setText(title_);
    cell->setAccessoryType(checked_ ? ui::TableViewCellAccessoryType::Checkmark
                                    : ui::TableViewCellAccessoryType::None);
    return cell;
}

void QRadioChoiceElement::selected(ui::TableView& table, QDialogController* controller,
                                   ui::IndexPath path) {
    table.deselectRowAtIndexPath(path, true);
    // An empty callback is skipped because calling one throws. The pick is reported even when
    // there is no controller to close.
    if (onPick_)
        onPick_();
    if (!controller)
        return;
    auto* navigation = controller->navigationController();
    auto host = controller->popoverHost();
    // A stack holding one controller has nothing to go back to, so the list is then closed as a
    // popover or as a presented controller.
    if (navigation && navigation->viewControllers().size() > 1)
        navigation->popViewController(true);
    else if (host && host->popover())
        host->dismissPopover(true);
    else
        controller->dismiss(true);
}

} // namespace payment
