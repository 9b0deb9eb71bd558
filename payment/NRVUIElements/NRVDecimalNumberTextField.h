#pragma once

#include "payment/NRVUIElements/NRVFinancialNumberField.h"

namespace payment {

// A plain decimal number typed left to right on the amount keypad, whose "00" key types the
// decimal separator. At most five fraction digits and ten characters of text.
class NRVDecimalNumberTextField : public NRVFinancialNumberField {
public:
    using NRVFinancialNumberField::NRVFinancialNumberField;

    static constexpr size_t kMaximumTextLength = 10;

    const std::optional<Decimal>& maximumDecimalNumber() const { return maximumDecimalNumber_; }
    void setMaximumDecimalNumber(std::optional<Decimal> maximum) {
        maximumDecimalNumber_ = std::move(maximum);
    }

    void configureNumberFormatter() override;
    void inputString(const std::optional<std::string>& key) override;
    // The typed text is replaced by the formatted value: "12." becomes "12".
    void okButtonPushed() override { refreshText(); }

    std::string stringByRemovingGroupingSeparatorFromString(const std::string& text) const;
    // Locale-independent: the formatter's separator read as a point; 0 for "".
    std::optional<Decimal> decimalNumberFromString(const std::string& text) const;

private:
    void buildKeypad() override;
    void inputBackspace();
    void inputSeparator();
    void inputDigit(const std::string& digit);

    std::optional<Decimal> maximumDecimalNumber_;
};

} // namespace payment
