#include "payment/forms/QEntryElement.h"

#include "payment/forms/QEntryTableViewCell.h"
#include "payment/forms/QHashValue.h"
#include "payment/forms/QRootElement.h"
#include "platform/foundation/SecureZero.h"

namespace payment {

namespace ui = platform::ui;

QEntryElement::QEntryElement(std::optional<std::string> title, std::optional<std::string> value,
                             std::optional<std::string> placeholder)
    : title_(std::move(title)), text_(std::move(value)), placeholder_(std::move(placeholder)) {}

void QEntryElement::wipeTextValue() {
    if (text_)
        platform::secureZero(text_->data(), text_->size());
    text_.reset();
}

bool QEntryElement::isValidInputDuringEntry(bool duringEntry, bool ignoreOptional) const {
    if (!duringEntry && enforceInvalidInput())
        return false;
    if (!ignoreOptional && isOptional())
        return true;
    const std::string text = text_.value_or("");
    if (text.empty())
        return duringEntry;
    if (duringEntry)
        return matchesOnce(regexDuringInput(), text);
    if (!matchesFieldToMatch(text))
        return false;
    if (shouldPassLuhnCheck() && !stringPassesLuhnCheck(text))
        return false;
    return matchesOnce(regexAfterInput(), text);
}

bool QEntryElement::matchesFieldToMatch(const std::string& text) const {
    if (!fieldToMatch() || fieldToMatch()->empty() || !root())
        return true;
    auto other = root()->elementWithKey(*fieldToMatch());
    if (!other)
        return true;
    Json values = Json::object();
    other->fetchValueIntoObject(values);
    auto found = values.find(*fieldToMatch());
    if (found == values.end() || !found->is_string())
        return true;
    const auto& expected = found->get_ref<const std::string&>();
    return text == expected || sha256String(text) == expected;
}

void QEntryElement::storeValue(Json& object, const std::optional<std::string>& value) const {
    if (!key() || !object.is_object())
        return;
    if (value)
        object[*key()] = *value;
    else
        object.erase(*key());
}

void QEntryElement::fetchValueIntoObject(Json& object) const {
    if (!text_ || text_->empty()) {
        storeValue(object, std::nullopt);
        return;
    }
    storeValue(object, hashTextValue() ? sha256String(*text_) : *text_);
}

void QEntryElement::bindToObject(const Json& object) {
    const Json* value = valueForKeyIn(object);
    if (value && value->is_string())
        text_ = value->get<std::string>();
}

std::shared_ptr<ui::TableViewCell> QEntryElement::getCellForTableView(ui::TableView& table,
                                                                      QDialogController* c) {
    auto cell = std::dynamic_pointer_cast<QEntryTableViewCell>(
        table.dequeueReusableCell(reuseIdentifier()));
    if (!cell)
        cell = ui::make<QEntryTableViewCell>(reuseIdentifier());
    cell->prepareForElement(std::static_pointer_cast<QEntryElement>(shared_from_this()), &table, c);
    return cell;
}

void QEntryElement::selected(ui::TableView& table, QDialogController*, ui::IndexPath path) {
    table.deselectRowAtIndexPath(path, false);
    if (auto* cell = dynamic_cast<QEntryTableViewCell*>(table.cellForRowAtIndexPath(path)))
        cell->textField().becomeFirstResponder();
}

} // namespace payment
