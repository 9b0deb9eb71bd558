/*
 * Takes the cell that QElement prepares and centres the title on it; a missing title is written as
 * empty text, so no earlier text stays on the label.
 */
#include "payment/forms/QButtonElement.h"

#include "platform/ui/Label.h"

namespace payment {

namespace ui = platform::ui;

std::shared_ptr<ui::TableViewCell> QButtonElement::getCellForTableView(ui::TableView& table,
                                                                       QDialogController* c) {
    auto cell = QElement::getCellForTableView(table, c);
    cell->textLabel()->setText(title_.value_or(""));
    cell->textLabel()->setTextAlignment(ui::TextAlignment::Center);
    return cell;
}

} // namespace payment
