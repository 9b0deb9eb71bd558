/*
 * Owns a form's sections and runs lookup, binding and fetching over one flat list of their
 * elements, built anew by allElements on each call. Because a root is itself an element, it can
 * sit as a row in another form, where a tap asks the controller to present it.
 */
#include "payment/forms/QRootElement.h"

#include "payment/forms/KLVSignupFormBuilder.h"
#include "payment/forms/QDialogController.h"

namespace payment {

namespace ui = platform::ui;

QRootElement::Ptr
QRootElement::initWithKLVJSSignupScreen(const std::shared_ptr<KLVJSSignupScreen>& screen) {
    return KLVSignupFormBuilder::rootForScreen(screen);
}

// Null is ignored, so a builder may pass on a section it did not get. The section receives a plain
// pointer back to this root.
void QRootElement::addSection(const QSection::Ptr& section) {
    if (!section)
        return;
    section->setRootElement(this);
    sections_.push_back(section);
}

std::vector<QSection::Ptr> QRootElement::visibleSections() const {
    std::vector<QSection::Ptr> shown;
    for (const auto& section : sections_)
        if (!section->hidden())
            shown.push_back(section);
    return shown;
}

// Hidden sections and elements are included, so hiding a row does not take it out of lookup,
// binding or fetching.
std::vector<QElement::Ptr> QRootElement::allElements() const {
    std::vector<QElement::Ptr> all;
    for (const auto& section : sections_)
        all.insert(all.end(), section->elements().begin(), section->elements().end());
    return all;
}

// The first match in form order wins. A sub-form is compared by its own key and its elements are
// not searched.
QElement::Ptr QRootElement::elementWithKey(const std::string& key) const {
    for (const auto& element : allElements())
        if (element->key() == key)
            return element;
    return nullptr;
}

void QRootElement::fetchValueIntoObject(Json& object) const {
    for (const auto& element : allElements())
        element->fetchValueIntoObject(object);
}

void QRootElement::bindToObject(const Json& object) {
    for (const auto& element : allElements())
        element->bindToObject(object);
}

void QRootElement::selected(ui::TableView& table, QDialogController* controller,
                            ui::IndexPath path) {
    table.deselectRowAtIndexPath(path, true);
    if (controller)
        controller->displayViewControllerForRoot(
            std::static_pointer_cast<QRootElement>(shared_from_this()), path);
}

std::shared_ptr<ui::TableViewCell> QRootElement::getCellForTableView(ui::TableView& table,
                                                                     QDialogController* c) {
    auto cell = QElement::getCellForTableView(table, c);
    cell->textLabel()->setText(title_.value_or(""));
    cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    return cell;
}

} // namespace payment
