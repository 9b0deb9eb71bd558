#pragma once

#include "payment/NRVUIElements/KLVButton.h"
#include "platform/ui/View.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace payment {

class KLVNumPad;

// Every tap of the keypad; all three are called unconditionally.
class KLVNumPadDelegate {
public:
    virtual ~KLVNumPadDelegate() = default;
    virtual void numPadDidTapString(KLVNumPad& numPad, const std::string& string) = 0;
    virtual void numPadDidTapClearAll(KLVNumPad& numPad) = 0;
    virtual void numPadDidTapReturn(KLVNumPad& numPad) = 0;
};

// The checkout screens' till keypad, in two layouts: without and with a return key. It does
// no arithmetic: each tap is one delegate call, which the screen feeds to its amount model.
class KLVNumPad : public platform::ui::View {
public:
    static constexpr const char* kNibName = "KLVNumPad";
    static constexpr const char* kNibNameWithReturnKey = "KLVNumPadWithReturnKey";
    static constexpr const char* kReturnImageName = "custom_item_entry_return";

    // Key tags of the layouts.
    static constexpr int kTagZero = 101;
    static constexpr int kTagDoubleZero = 102;
    static constexpr int kTagDoubleZeroOther = 103;
    static constexpr int kTagReturn = 201;
    static constexpr int kTagClearAll = 202;

    static std::shared_ptr<KLVNumPad> numPad();
    static std::shared_ptr<KLVNumPad> numPadWithReturnKey();
    // Registers both layouts under their names (once).
    static void registerLayouts();

    // After the layout has made the keys: constraints-free, the return key's image and
    // enabled state, the button styles.
    void awakeFromNib();
    void applyButtonStyles();

    std::shared_ptr<KLVNumPadDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<KLVNumPadDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<KLVButton> keyReturn() const { return keyReturn_.lock(); }
    void setKeyReturn(std::weak_ptr<KLVButton> key) { keyReturn_ = std::move(key); }
    const std::vector<std::shared_ptr<platform::ui::Button>>& keysDisabledForZero() const {
        return keysDisabledForZero_;
    }
    // Does not touch the keys' states.
    void setKeysDisabledForZero(std::vector<std::shared_ptr<platform::ui::Button>> keys) {
        keysDisabledForZero_ = std::move(keys);
    }

    bool nonZeroKeysEnabled() const { return nonZeroKeysEnabled_; }
    void setNonZeroKeysEnabled(bool enabled);
    void updateButtonStates();
    bool returnKeyEnabled() const;
    void setReturnKeyEnabled(bool enabled);
    std::optional<std::string> returnKeyAccessibilityLabel() const;
    void setReturnKeyAccessibilityLabel(std::optional<std::string> label);

    void keyboardButtonPressed(const platform::ui::View& sender);
    void inputString(const std::string& string);

    void layoutSubviews() override;

private:
    std::weak_ptr<KLVNumPadDelegate> delegate_;
    std::weak_ptr<KLVButton> keyReturn_;
    std::vector<std::shared_ptr<platform::ui::Button>> keysDisabledForZero_;
    bool nonZeroKeysEnabled_ = true;
    // Columns and rows of the layout, and each key's cell (column, row, columns, rows).
    struct Cell {
        int tag;
        int column;
        int row;
        int columns;
        int rows;
    };
    int columns_ = 3;
    int rows_ = 4;
    std::vector<Cell> cells_;

    friend struct KLVNumPadLayouts;
};

} // namespace payment
