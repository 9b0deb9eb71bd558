/*
 * Gives a table its cell for the row of reader pictures and installs the factory that builds such
 * rows from a screen's fields and buttons. The cell is handed the element anew on each request,
 * whether it was reused or just made.
 */
#include "payment/dialogs/KLVSignupImageElement.h"

#include "payment/dialogs/KLVSignupImageCell.h"
#include "payment/forms/KLVFormElementPlugins.h"

namespace payment {

namespace ui = platform::ui;

std::shared_ptr<ui::TableViewCell>
KLVSignupImageElement::getCellForTableView(ui::TableView& table, QDialogController* controller) {
    auto cell =
        std::dynamic_pointer_cast<KLVSignupImageCell>(table.dequeueReusableCell(reuseIdentifier()));
    // The cast also gives null for a queued cell of another type, so that case ends in a new cell
    // too.
    if (!cell) {
        cell = ui::make<KLVSignupImageCell>(reuseIdentifier());
    }
    cell->prepareForElement(*this, &table, controller);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    return cell;
}

void KLVSignupImageElement::registerWithFormBuilder() {
    KLVFormElementPlugins::shared().readerDetailsImageElement =
        [](const KLVReaderDetailsImages& images) -> QElement::Ptr {
        auto element = std::make_shared<KLVSignupImageElement>();
        element->fields_ = images.fields;
        element->buttons_ = images.buttons;
        return element;
    };
}

} // namespace payment
