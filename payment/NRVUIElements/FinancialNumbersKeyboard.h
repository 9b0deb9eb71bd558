#pragma once

#include "payment/NRVUIElements/KLVButton.h"
#include "platform/ui/View.h"

#include <array>
#include <memory>
#include <vector>

namespace payment {

// The amount fields' keypad as the host app lays it out: digits, "00", backspace, clear-all
// and a tall OK key. It holds the outlets its owner wires; it does nothing with a tap itself.
class FinancialNumbersKeyboard : public platform::ui::View {
public:
    static constexpr const char* kNibName = "FinancialNumbersKeyboard";

    FinancialNumbersKeyboard();
    // Registers the layout under kNibName (once).
    static void registerLayout();

    // The digit keys 0 to 9 by their digit.
    std::array<std::shared_ptr<KLVButton>, 10> digitButtons;
    std::shared_ptr<KLVButton> button00;
    std::shared_ptr<KLVButton> buttonBackspace;
    std::shared_ptr<KLVButton> buttonClearAll;
    std::shared_ptr<KLVButton> buttonOK;
    std::vector<std::shared_ptr<platform::ui::Button>> buttonCollectionWide;
    std::vector<std::shared_ptr<platform::ui::Button>> buttonCollectionExtraWide;
    std::vector<std::shared_ptr<platform::ui::Button>> buttonCollectionLarge;

    // Every key, for wiring.
    std::vector<std::shared_ptr<KLVButton>> allKeys() const;

    void layoutSubviews() override;
};

} // namespace payment
