/*
 * Holds an optional date as a form entry, shows it as text in a table row and checks it against
 * optional limits. Reading from and writing to the form's JSON use the same formatter and date
 * type, so a stored value can be read back.
 */
#include "payment/dialogs/forms/QDateTimeInlineElement.h"

#include "payment/dialogs/forms/NRVCashierDateFormatter2.h"
#include "payment/model/NRVCashierDateFormatter.h"
#include "platform/ui/Label.h"

namespace payment {

namespace ui = platform::ui;

QDateTimeInlineElement::QDateTimeInlineElement(std::optional<std::string> title,
                                               std::optional<Date> date)
    : QEntryElement(std::move(title), std::nullopt, std::nullopt), date_(date) {}

// The order matters: during entry everything passes, and an optional row passes even with a date
// outside the limits unless `ignoreOptional` is set. Both limits are exclusive: a date equal to
// `minimum_` or `maximum_` fails.
bool QDateTimeInlineElement::isValidInputDuringEntry(bool duringEntry, bool ignoreOptional) const {
    if (duringEntry)
        return true;
    if (isOptional() && !ignoreOptional)
        return true;
    if (!date_)
        return false;
    if (minimum_ && !(*date_ > *minimum_))
        return false;
    return !maximum_ || *date_ < *maximum_;
}

void QDateTimeInlineElement::fetchValueIntoObject(Json& object) const {
    storeValue(object, NRVCashierDateFormatter2::sharedInstance().stringForDate(
                           date_, NRVCashierDateTypeDayOnly));
}

void QDateTimeInlineElement::bindToObject(const Json& object) {
    const Json* value = valueForKeyIn(object);
    // A missing or non-string value keeps the current date, while a string replaces it with
    // whatever the formatter returns.
    if (value && value->is_string())
        date_ = NRVCashierDateFormatter2::sharedInstance().dateForString(value->get<std::string>(),
                                                                         NRVCashierDateTypeDayOnly);
}

std::shared_ptr<ui::TableViewCell> QDateTimeInlineElement::getCellForTableView(ui::TableView& table,
                                                                               QDialogController*) {
    auto cell = table.dequeueReusableCell(reuseIdentifier());
    if (!cell)
        cell = ui::make<ui::TableViewCell>(ui::TableViewCellStyle::Value1, reuseIdentifier());
    cell->textLabel()->setText(title().value_or(""));
    auto day =
        NRVCashierDateFormatter2::sharedInstance().stringForDate(date_, NRVCashierDateTypeDayOnly);
    // Without a formatted date the placeholder is shown, or empty text if there is none.
    cell->detailTextLabel()->setText(day.value_or(placeholder().value_or("")));
    return cell;
}

void QDateTimeInlineElement::selected(ui::TableView& table, QDialogController* controller,
                                      ui::IndexPath path) {
    // Names `QElement` directly, so any selection handling in `QEntryElement` is bypassed.
    QElement::selected(table, controller, path);
}

} // namespace payment
