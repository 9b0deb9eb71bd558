/*
 * Builds a keypad of fourteen buttons in code and offers it under a nib name, so that it can be
 * created through the registry. The constructor creates the keys and sorts some into collections
 * for styling; layoutSubviews computes their frames from the current bounds, so the keys follow
 * the view's size.
 */
#include "payment/NRVUIElements/FinancialNumbersKeyboard.h"

#include "payment/NRVUIElements/NRVNibRegistry.h"

#include <mutex>

namespace payment {

using platform::ui::Color;
using platform::ui::Rect;

namespace {

std::shared_ptr<KLVButton> key(const std::string& title) {
    auto button = platform::ui::make<KLVButton>();
    button->setTitle(title);
    return button;
}

constexpr double kGap = 1;

} // namespace

FinancialNumbersKeyboard::FinancialNumbersKeyboard() {
    setFrame({0, 0, 320, 216});
    for (int d = 0; d < 10; ++d) {
        digitButtons[d] = key(std::to_string(d));
        addSubview(digitButtons[d]);
    }
    button00 = key("00");
    buttonBackspace = key("\u232B");
    buttonClearAll = key("C");
    buttonOK = key("OK");
    for (const auto& b : {button00, buttonBackspace, buttonClearAll, buttonOK}) {
        addSubview(b);
    }
    // The large digit keys keep this look; the owner styles the others.
    for (int d = 1; d < 10; ++d) {
        digitButtons[d]->setBackgroundColor(Color::whiteColor(), kControlStateNormal);
        digitButtons[d]->setBackgroundColor(Color::white(0.8), kControlStateHighlighted);
        digitButtons[d]->setTitleColor(Color::black(), kControlStateNormal);
        buttonCollectionLarge.push_back(digitButtons[d]);
    }
    // Backspace and OK belong to none of the three collections, so an owner that styles by
    // collection must handle them by name.
    buttonCollectionWide = {button00, buttonClearAll};
    buttonCollectionExtraWide = {digitButtons[0]};
}

std::vector<std::shared_ptr<KLVButton>> FinancialNumbersKeyboard::allKeys() const {
    // Digits come first, so index d is digit d; the other four follow at 10 to 13.
    std::vector<std::shared_ptr<KLVButton>> keys(digitButtons.begin(), digitButtons.end());
    keys.insert(keys.end(), {button00, buttonBackspace, buttonClearAll, buttonOK});
    return keys;
}

// Four columns of four rows: 1 2 3 ⌫ / 4 5 6 C / 7 8 9 OK / 0 0 00 OK.
void FinancialNumbersKeyboard::layoutSubviews() {
    // Four cells need five gaps, both edges included: at the initial 320 by 216, w is (320 - 5) /
    // 4 = 78.75 and h is (216 - 5) / 4 = 52.75.
    double w = (bounds().width() - 5 * kGap) / 4;
    double h = (bounds().height() - 5 * kGap) / 4;
    auto cell = [&](int column, int row, int columns = 1, int rows = 1) {
        // A key spanning several cells also covers the gaps between them: at the initial size the
        // 0 key is 2 * 78.75 + 1 = 158.5 wide.
        return Rect{kGap + column * (w + kGap), kGap + row * (h + kGap),
                    columns * w + (columns - 1) * kGap, rows * h + (rows - 1) * kGap};
    };
    for (int d = 1; d < 10; ++d) {
        // Digit 6, for example, lands in column 5 % 3 = 2 and row 5 / 3 = 1.
        digitButtons[d]->setFrame(cell((d - 1) % 3, (d - 1) / 3));
    }
    digitButtons[0]->setFrame(cell(0, 3, 2));
    button00->setFrame(cell(2, 3));
    buttonBackspace->setFrame(cell(3, 0));
    buttonClearAll->setFrame(cell(3, 1));
    buttonOK->setFrame(cell(3, 2, 1, 2));
}

void FinancialNumbersKeyboard::registerLayout() {
    static std::once_flag once;
    std::call_once(once, [] {
        // What is registered is a factory, not a view: each run of it makes a new keyboard.
        NRVNibRegistry::shared().registerNib(kNibName, [] {
            return NRVNibRegistry::TopLevelObjects{platform::ui::make<FinancialNumbersKeyboard>()};
        });
    });
}

} // namespace payment
