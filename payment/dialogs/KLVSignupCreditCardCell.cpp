/*
 * Lays out and prepares the four fields of a card row and lets the expiry be set from a two-wheel
 * picker. Preparing the members attaches the picker to the expiry field and takes the
 * security-code hint from the card element. A turn of either wheel writes the expiry in two forms,
 * one for display and one for the form's data. The expiry is therefore kept out of the typing and
 * end-of-editing paths that the other fields use. The year list starts at the current year, read
 * from a clock shared by all cells.
 */
#include "payment/dialogs/KLVSignupCreditCardCell.h"

#include "payment/NRVUIElements/KLVColorStyle.h"
#include "payment/NRVUIElements/KelvoFont.h"
#include "payment/NRVUIElements/KelvoShadow.h"
#include "payment/dialogs/KLVSignupCreditCardElement.h"
#include "payment/forms/QDateTimeInlineElement.h"
#include "payment/model/KLVJSSignupTableSectionGenericField.h"
#include "platform/foundation/Bundle.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace payment {

namespace ui = platform::ui;

namespace {

constexpr size_t kMonthRows = 12;
// Counts the current year itself: if that is 2030, the rows run from 2030 to 2039.
constexpr size_t kYearRows = 10;

KLVSignupCreditCardCell::CalendarClock& calendarClock() {
    // Empty until setCalendarClock is called, and an empty function makes currentYear read the
    // system clock.
    static KLVSignupCreditCardCell::CalendarClock clock;
    return clock;
}

std::string formatted(const char* format, long a, long b) {
    char text[32];
    // Both numbers are passed whatever the format says; a format with one specifier ignores the
    // second, which is why callers pass 0 there.
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

} // namespace

KLVSignupCreditCardCell::KLVSignupCreditCardCell(std::string reuseIdentifier)
    : KLVCreditCardCell(std::move(reuseIdentifier), {kKLVSignupCreditCardElementDictKeyName,
                                                     kKLVSignupCreditCardElementDictKeyNumber,
                                                     kKLVSignupCreditCardElementDictKeyExpiration,
                                                     kKLVSignupCreditCardElementDictKeyCVV}),
      picker_(ui::make<ui::PickerView>()), hintImage_(ui::make<ui::ImageView>()),
      hintLabel_(ui::make<ui::Label>()) {
    picker_->setShowsSelectionIndicator(true);
    hintImage_->setContentMode(ui::ContentMode::ScaleAspectFit);
    hintLabel_->setBackgroundColor(ui::Color::clear());
    hintLabel_->setFont(KelvoFont::kelvoFontOfSize(12));
    hintLabel_->setNumberOfLines(2);
    hintLabel_->setTextColor(colorForStyle(18).value_or(ui::Color::black()));
    klv_setDefaultShadow(*hintLabel_);
    contentView().addSubview(hintImage_);
    contentView().addSubview(hintLabel_);
}

void KLVSignupCreditCardCell::setCalendarClock(CalendarClock clock) {
    calendarClock() = std::move(clock);
}

long KLVSignupCreditCardCell::currentYear() {
    auto now = calendarClock() ? calendarClock()() : std::chrono::system_clock::now();
    std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    // tm_year counts from 1900, so 130 means 2030.
    return local.tm_year + 1900L;
}

size_t KLVSignupCreditCardCell::pickerViewNumberOfRowsInComponent(ui::PickerView&,
                                                                  size_t component) {
    return component == 0 ? kMonthRows : component == 1 ? kYearRows : 0;
}

std::string KLVSignupCreditCardCell::pickerViewTitleForRow(ui::PickerView&, size_t row,
                                                           size_t component) {
    auto r = static_cast<long>(row);
    if (component == 0) {
        // Rows count from 0 and months from 1: row 0 reads "01" and row 11 reads "12".
        return formatted("%02ld", r + 1, 0);
    }
    if (component == 1) {
        return formatted("%ld", currentYear() + r, 0);
    }
    return {};
}

void KLVSignupCreditCardCell::pickerViewDidSelectRow(ui::PickerView& picker, size_t, size_t) {
    auto* field = fieldForKey(kKLVSignupCreditCardElementDictKeyExpiration);
    auto card = cardElement();
    if (!field || !card) {
        return;
    }
    // Both wheels are read from the picker, because the callback tells of one wheel while the date
    // needs both. A negative row counts as the first. With 2030 as the current year, rows 4 and 2
    // give "05/2032" in the field, "2032-05" as the value and 1 May 2032 as the date.
    long month = std::max(0L, picker.selectedRowInComponent(0)) + 1;
    long year = currentYear() + std::max(0L, picker.selectedRowInComponent(1));
    field->setText(formatted("%02ld/%04ld", month, year));
    std::string value = formatted("%04ld-%02ld", year, month);
    if (auto member = elementForTextField(*field)) {
        if (auto* date = dynamic_cast<QDateTimeInlineElement*>(member.get())) {
            using namespace std::chrono;
            date->setDateValue(sys_days{std::chrono::year{static_cast<int>(year)} /
                                        static_cast<unsigned>(month) / 1});
        }
        // Not an else branch: an element that is both a date and an entry gets its date first and
        // then the text, so the text value ends as year and month.
        if (auto* entry = dynamic_cast<QEntryElement*>(member.get())) {
            entry->setTextValue(value);
        }
    }
    // Stored here because storesOnEndEditing turns this key down, so the end of editing does not
    // do it.
    card->setDataValue(kKLVSignupCreditCardElementDictKeyExpiration, value);
}

void KLVSignupCreditCardCell::prepareMember(const QEntryElement& member, ui::TextField& field) {
    bool expiry = member.key() == std::string(kKLVSignupCreditCardElementDictKeyExpiration);
    bool centred = expiry || member.key() == std::string(kKLVSignupCreditCardElementDictKeyCVV);
    field.setTextAlignment(centred ? ui::TextAlignment::Center : ui::TextAlignment::Left);
    field.setClearButtonMode(expiry ? ui::ClearButtonMode::Never : ui::ClearButtonMode::Always);
}

// Only a picture the accessory already has; nothing is downloaded for a filled-in row.
void KLVSignupCreditCardCell::prepareBrandImage(const QEntryElement& member,
                                                const std::string& text) {
    auto record = std::dynamic_pointer_cast<KLVJSSignupTableSectionGenericField>(member.object());
    auto accessory = record ? record->accessoryMatchingString(text) : nullptr;
    // Without a matching accessory the picture is cleared, so a cell used again does not keep the
    // brand of an earlier card.
    ccNumberImageView().setImage(accessory ? accessory->image() : nullptr);
}

void KLVSignupCreditCardCell::didPrepareMembers() {
    auto* expiry = fieldForKey(kKLVSignupCreditCardElementDictKeyExpiration);
    expiry->setTextAlignment(ui::TextAlignment::Center);
    expiry->setInputView(picker_);
    // The picker is wired up here and not in the constructor, because weak_from_this yields
    // nothing until a shared pointer owns the cell.
    std::weak_ptr<ui::View> self = weak_from_this();
    auto shared = std::dynamic_pointer_cast<KLVSignupCreditCardCell>(self.lock());
    picker_->setDataSource(std::static_pointer_cast<ui::PickerViewDataSource>(shared));
    picker_->setDelegate(std::static_pointer_cast<ui::PickerViewDelegate>(shared));
    auto card = std::dynamic_pointer_cast<KLVSignupCreditCardElement>(cardElement());
    hintLabel_->setText(card ? card->cvvHelperString().value_or("") : "");
    hintImage_->setImage(card ? card->cvvHelperImage() : nullptr);
    auto* name = fieldForKey(kKLVSignupCreditCardElementDictKeyName);
    if (auto member = elementForTextField(*name)) {
        // The current field and the current element are set as a pair, and only when the name
        // field has an element, so the two stay in step.
        setCurrentTextField(std::static_pointer_cast<ui::TextField>(name->shared_from_this()));
        setCurrentEntryElement(std::dynamic_pointer_cast<QEntryElement>(member));
    }
}

bool KLVSignupCreditCardCell::refusesTyping(const std::string& key) const {
    return key == kKLVSignupCreditCardElementDictKeyExpiration;
}

bool KLVSignupCreditCardCell::storesOnEndEditing(const std::string& key) const {
    // The field shows "05/2032" but the data holds "2032-05"; storing the field's text when
    // editing ends would replace the picker's value with the display form.
    return key != kKLVSignupCreditCardElementDictKeyExpiration;
}

std::string KLVSignupCreditCardCell::alertText(const std::string& key) const {
    return platform::Bundle::mainBundle().localizedString(key);
}

double KLVSignupCreditCardCell::captionFittingWidth(const std::string& key, ui::Size box) const {
    auto* label = labelForKey(key);
    // A missing caption measures 0, which leaves the field at its minimum width in layoutSubviews.
    return label ? label->sizeThatFits(box).width : 0;
}

void KLVSignupCreditCardCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    ui::Rect b = contentView().bounds().insetBy(20, 20);
    double x = b.x(), w = b.width();
    // The 50 kept free on the right hold a gap of 5 and the brand or hint picture of 45. Half is
    // what each lower field may take with 25 between them. A content width of 320 gives w 280, n
    // 230 and half 102.5; on a phone a caption of 60 gives the minimum of 100, and one of 120 is
    // held to 102.5.
    double n = w - 50, half = (n - 25) / 2;
    double minimum = onTablet() ? 150 : 100;
    double e = std::max(
        minimum,
        std::min(captionFittingWidth(kKLVSignupCreditCardElementDictKeyExpiration, b.size) + 10,
                 half));
    double c = std::max(
        minimum,
        std::min(captionFittingWidth(kKLVSignupCreditCardElementDictKeyCVV, b.size) + 10, half));
    placeField(kKLVSignupCreditCardElementDictKeyName, {x, 25, w, 30});
    placeField(kKLVSignupCreditCardElementDictKeyNumber, {x, 80, n, 30});
    ccNumberImageView().setFrame({x + n + 5, 80, 45, 30});
    placeField(kKLVSignupCreditCardElementDictKeyExpiration, {x, 135, e, 30});
    placeField(kKLVSignupCreditCardElementDictKeyCVV, {x + n - c, 135, c, 30});
    hintImage_->setFrame({x + n + 5, 135, 45, 30});
    // Starts at the left edge of the security code and, being 50 wider than it, ends at the right
    // edge of the row, under the hint picture.
    hintLabel_->setFrame({x + n - c, 167, c + 50, 30});
}

} // namespace payment
