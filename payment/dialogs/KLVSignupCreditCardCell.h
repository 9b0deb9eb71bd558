#pragma once

#include "payment/dialogs/KLVCreditCardCell.h"
#include "platform/ui/PickerView.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace payment {

// Holder name on the first line, number and brand on the second, expiry and security code with
// its hint on the third. The expiry is chosen on a month and year picker shown in place of the
// keyboard; it cannot be typed.
class KLVSignupCreditCardCell : public KLVCreditCardCell,
                                public platform::ui::PickerViewDataSource,
                                public platform::ui::PickerViewDelegate {
public:
    using CalendarClock = std::function<std::chrono::system_clock::time_point()>;

    explicit KLVSignupCreditCardCell(std::string reuseIdentifier);

    platform::ui::PickerView& expirationDatePicker() { return *picker_; }
    platform::ui::ImageView& cvvHelperImageView() { return *hintImage_; }
    platform::ui::Label& cvvHintLabel() { return *hintLabel_; }

    // The calendar year now, in the local time zone.
    static long currentYear();
    // What "now" is for the year list; none restores the system clock.
    static void setCalendarClock(CalendarClock clock);

    size_t numberOfComponentsInPickerView(platform::ui::PickerView&) override { return 2; }
    size_t pickerViewNumberOfRowsInComponent(platform::ui::PickerView&, size_t component) override;
    std::string pickerViewTitleForRow(platform::ui::PickerView&, size_t row,
                                      size_t component) override;
    double pickerViewWidthForComponent(platform::ui::PickerView&, size_t) override { return 100; }
    void pickerViewDidSelectRow(platform::ui::PickerView& picker, size_t row,
                                size_t component) override;

    void layoutSubviews() override;

protected:
    void prepareMember(const QEntryElement& member, platform::ui::TextField& field) override;
    void prepareBrandImage(const QEntryElement& member, const std::string& text) override;
    void didPrepareMembers() override;
    bool refusesTyping(const std::string& key) const override;
    bool storesOnEndEditing(const std::string& key) const override;
    std::string alertText(const std::string& key) const override;

private:
    double captionFittingWidth(const std::string& key, platform::ui::Size box) const;

    std::shared_ptr<platform::ui::PickerView> picker_;
    std::shared_ptr<platform::ui::ImageView> hintImage_;
    std::shared_ptr<platform::ui::Label> hintLabel_;
};

} // namespace payment
