/*
 * Keeps an optional date and shows it as a row that opens into a day picker. A tap flips
 * pickerShown_ and reloads the table, which asks for the cell again and sets up its picker from
 * the element's fields. A turn of the picker comes back through the cell's handler to pickerChose,
 * which stores the date that validation and fetchValueIntoObject read.
 */
#include "payment/forms/QDateTimeInlineElement.h"

#include "payment/forms/NRVCashierDateFormatter2.h"
#include "payment/forms/QDateTimeInlineCell.h"
#include "payment/model/NRVCashierDateFormatter.h"
#include "platform/ui/Label.h"

namespace payment {

namespace ui = platform::ui;

QDateTimeInlineElement::QDateTimeInlineElement(std::optional<std::string> title,
                                               std::optional<Date> date)
    : QEntryElement(std::move(title), std::nullopt, std::nullopt), date_(date) {}

bool QDateTimeInlineElement::isValidInputDuringEntry(bool duringEntry, bool ignoreOptional) const {
    if (duringEntry)
        return true;
    // An optional element passes without a look at its date or bounds, unless ignoreOptional asks
    // for the full check.
    if (isOptional() && !ignoreOptional)
        return true;
    if (!date_)
        return false;
    // A date equal to the bound fails: with a minimum at midnight of the 10th, that midnight is
    // refused and the 11th passes.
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
    // The formatter's result is taken as it is, so a string it answers with nullopt clears the
    // date, while a missing key or a value that is no string keeps the old one.
    if (value && value->is_string())
        date_ = NRVCashierDateFormatter2::sharedInstance().dateForString(value->get<std::string>(),
                                                                         NRVCashierDateTypeDayOnly);
}

namespace {

using Day = ui::DatePicker::Day;

Day gmtDay(Date d) {
    // floor rounds towards the past, so one second before the epoch falls on the day before it and
    // not on the epoch's own day.
    return Day{std::chrono::floor<std::chrono::days>(d)};
}

} // namespace

std::shared_ptr<ui::TableViewCell> QDateTimeInlineElement::getCellForTableView(ui::TableView& table,
                                                                               QDialogController*) {
    // The cast gives null both for no cell and for a cell of another class; either way a new one
    // is made.
    auto cell = std::dynamic_pointer_cast<QDateTimeInlineCell>(
        table.dequeueReusableCell(reuseIdentifier()));
    if (!cell)
        cell = ui::make<QDateTimeInlineCell>(reuseIdentifier());
    cell->textLabel()->setText(title().value_or(""));
    auto day =
        NRVCashierDateFormatter2::sharedInstance().stringForDate(date_, NRVCashierDateTypeDayOnly);
    cell->detailTextLabel()->setText(day.value_or(placeholder().value_or("")));
    configurePicker(*cell);
    std::weak_ptr<QElement> weak = shared_from_this();
    // The cell calls this itself, so it is alive; it may show another element by then.
    cell->setOnDateChange([weak, shown = cell.get()](Day chosen) {
        if (auto self = std::static_pointer_cast<QDateTimeInlineElement>(weak.lock()))
            self->pickerChose(*shown, chosen);
    });
    return cell;
}

// Both bounds are exclusive and a chosen day is stored as its GMT midnight, so the picker offers
// the days strictly after the minimum's day and those whose midnight lies before the maximum.
void QDateTimeInlineElement::configurePicker(QDateTimeInlineCell& cell) {
    auto& picker = cell.picker();
    // A reused picker may still carry another element's bounds, so they are cleared before the
    // date is set and the new ones come last.
    picker.setMinimumDate(std::nullopt);
    picker.setMaximumDate(std::nullopt);
    // Without a date the picker starts on the current GMT day, but date_ stays empty until the
    // picker is turned.
    picker.setDate(gmtDay(date_.value_or(std::chrono::system_clock::now())));
    if (minimum_)
        picker.setMinimumDate(
            Day{std::chrono::floor<std::chrono::days>(*minimum_) + std::chrono::days{1}});
    // One tick comes off first: a maximum at midnight of the 10th gives the 9th, one at noon of
    // the 10th still gives the 10th.
    if (maximum_)
        picker.setMaximumDate(gmtDay(*maximum_ - Date::duration{1}));
    cell.setPickerShown(pickerShown_);
}

void QDateTimeInlineElement::pickerChose(QDateTimeInlineCell& cell, Day day) {
    date_ = Date{std::chrono::sys_days{day}};
    auto text =
        NRVCashierDateFormatter2::sharedInstance().stringForDate(date_, NRVCashierDateTypeDayOnly);
    // Only this label changes, so the text is set in place and the table is not reloaded under the
    // open picker.
    cell.detailTextLabel()->setText(text.value_or(""));
}

void QDateTimeInlineElement::selected(ui::TableView& table, QDialogController* controller,
                                      ui::IndexPath path) {
    QElement::selected(table, controller, path);
    pickerShown_ = !pickerShown_;
    // Without a height of its own the row gets -1 from the controller's height method again.
    setHeight(pickerShown_ ? std::optional<double>(QDateTimeInlineCell::openHeight) : std::nullopt);
    // The row changes height: the rows below move.
    table.reloadData();
    table.scrollToRowAtIndexPath(path);
}

} // namespace payment
