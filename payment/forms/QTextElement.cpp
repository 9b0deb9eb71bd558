/*
 * Fills the base class's cell with the text, an absent one as empty, lets it wrap without a line
 * limit and turns off the highlight on tap.
 */
#include "payment/forms/QTextElement.h"

#include "platform/ui/Label.h"

namespace payment {

namespace ui = platform::ui;

std::shared_ptr<ui::TableViewCell> QTextElement::getCellForTableView(ui::TableView& table,
                                                                     QDialogController* c) {
    auto cell = QElement::getCellForTableView(table, c);
    cell->textLabel()->setText(text_.value_or(""));
    cell->textLabel()->setNumberOfLines(0);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    return cell;
}

} // namespace payment
