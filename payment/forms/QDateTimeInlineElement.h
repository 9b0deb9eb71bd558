/*
 * Declares a form element for a date edited inside its own row. It adds a date, two bounds and an
 * open flag to QEntryElement, and its overrides for validation, JSON exchange, drawing and taps
 * work from these fields.
 */
#pragma once

#include "payment/forms/QEntryElement.h"
#include "payment/model/Date.h"
#include "platform/ui/DatePicker.h"

#include <optional>

namespace payment {

// A forward declaration is enough, as the class is named here only by reference.
class QDateTimeInlineCell;

enum class QDatePickerMode { Time, Date, DateAndTime };

// A date row. Its value is the "yyyy-MM-dd" text of the chosen instant's GMT day.
class QDateTimeInlineElement : public QEntryElement {
public:
    QDateTimeInlineElement(std::optional<std::string> title, std::optional<Date> date);
    std::string className() const override { return "QDateTimeInlineElement"; }

    const std::optional<Date>& dateValue() const { return date_; }
    // Stores the date unchecked; the bounds come into play in isValidInputDuringEntry and in the
    // picker's range.
    void setDateValue(std::optional<Date> d) { date_ = d; }
    const std::optional<Date>& minimumDate() const { return minimum_; }
    void setMinimumDate(std::optional<Date> d) { minimum_ = d; }
    const std::optional<Date>& maximumDate() const { return maximum_; }
    void setMaximumDate(std::optional<Date> d) { maximum_ = d; }
    QDatePickerMode mode() const { return mode_; }
    void setMode(QDatePickerMode m) { mode_ = m; }

    // Both bounds are exclusive.
    bool isValidInputDuringEntry(bool duringEntry, bool ignoreOptional) const override;
    void fetchValueIntoObject(Json& object) const override;
    void bindToObject(const Json& object) override;
    std::shared_ptr<platform::ui::TableViewCell>
    getCellForTableView(platform::ui::TableView& table, QDialogController* controller) override;
    // Opens the day picker below the row, or closes it.
    void selected(platform::ui::TableView& table, QDialogController* controller,
                  platform::ui::IndexPath path) override;
    bool isPickerShown() const { return pickerShown_; }

private:
    void configurePicker(QDateTimeInlineCell& cell);
    void pickerChose(QDateTimeInlineCell& cell, platform::ui::DatePicker::Day day);

    // An instant, not a day: a date set with a time of day keeps it until the picker replaces it
    // with a midnight.
    std::optional<Date> date_;
    std::optional<Date> minimum_;
    std::optional<Date> maximum_;
    QDatePickerMode mode_ = QDatePickerMode::DateAndTime;
    // Kept here and not in the cell, so the open state survives a table reload and the reuse of
    // the cell.
    bool pickerShown_ = false;
};

} // namespace payment
