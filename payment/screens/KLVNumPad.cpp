/*
 * Builds the keypad's two layouts, hands them out through the nib registry and turns taps into
 * delegate calls. A layout is a list of cells; one button is made for each, and from then on a key
 * is known by its tag, which selects its title, style, frame and action. A tap runs from the
 * button through keyboardButtonPressed to the delegate, which is held weakly, so a tap without one
 * does nothing.
 */
#include "payment/screens/KLVNumPad.h"

#include "payment/NRVUIElements/KLVSharedResources.h"
#include "payment/NRVUIElements/NRVNibRegistry.h"

#include <mutex>

namespace payment {

using platform::ui::Rect;

// The two interface files as code: the keys with their tags, titles and cells, wired to the
// keypad, and the outlets set.
struct KLVNumPadLayouts {
    static std::shared_ptr<KLVNumPad> make(int columns, std::vector<KLVNumPad::Cell> cells) {
        auto pad = platform::ui::make<KLVNumPad>();
        // The starting size is 80 a column, so 240 or 320 wide; layoutSubviews fits the keys to
        // whatever size is set later.
        pad->setFrame({0, 0, 80.0 * columns, 216});
        pad->setBackgroundColor(platform::ui::Color::white(0.85));
        pad->columns_ = columns;
        pad->cells_ = std::move(cells);
        // The pad owns its keys and they own this action, so a strong pointer would form a cycle
        // and keep the pad alive.
        std::weak_ptr<platform::ui::View> weakPad = pad;
        for (const KLVNumPad::Cell& cell : pad->cells_) {
            auto key = platform::ui::make<KLVButton>();
            key->setTag(cell.tag);
            key->setTitle(titleOf(cell.tag));
            key->addAction(platform::ui::ControlEvent::TouchUpInside,
                           [weakPad](platform::ui::Control& sender) {
                               if (auto p = std::static_pointer_cast<KLVNumPad>(weakPad.lock())) {
                                   p->keyboardButtonPressed(sender);
                               }
                           });
            pad->addSubview(key);
            if (cell.tag == KLVNumPad::kTagReturn) {
                pad->keyReturn_ = key;
            }
            // Tags above 100 other than return are 0, 00 and C, the keys that
            // setNonZeroKeysEnabled switches; the digits 1 to 9 stay out of the list.
            if (cell.tag > 100 && cell.tag != KLVNumPad::kTagReturn) {
                pad->keysDisabledForZero_.push_back(key);
            }
        }
        // Has to come last: it finds the keys by tag and through keyReturn_, both set up in the
        // loop.
        pad->awakeFromNib();
        return pad;
    }

    static std::optional<std::string> titleOf(int tag) {
        if (tag >= 1 && tag <= 9) {
            return std::to_string(tag);
        }
        switch (tag) {
        case KLVNumPad::kTagZero:
            return "0";
        case KLVNumPad::kTagDoubleZero:
        case KLVNumPad::kTagDoubleZeroOther:
            return "00";
        case KLVNumPad::kTagClearAll:
            return "C";
        default:
            // Return has no title; awakeFromNib gives it an image instead.
            return std::nullopt;
        }
    }

    // 1 2 3 / 4 5 6 / 7 8 9 / C 0 00
    static std::shared_ptr<KLVNumPad> plain() {
        std::vector<KLVNumPad::Cell> cells = digits();
        cells.push_back({KLVNumPad::kTagClearAll, 0, 3, 1, 1});
        cells.push_back({KLVNumPad::kTagZero, 1, 3, 1, 1});
        cells.push_back({KLVNumPad::kTagDoubleZero, 2, 3, 1, 1});
        return make(3, std::move(cells));
    }

    // 1 2 3 C / 4 5 6 return / 7 8 9 return / 00 0 0 return
    static std::shared_ptr<KLVNumPad> withReturnKey() {
        std::vector<KLVNumPad::Cell> cells = digits();
        cells.push_back({KLVNumPad::kTagClearAll, 3, 0, 1, 1});
        // Cell values are tag, column, row, column span and row span, so return sits in the last
        // column and covers rows 1 to 3.
        cells.push_back({KLVNumPad::kTagReturn, 3, 1, 1, 3});
        cells.push_back({KLVNumPad::kTagDoubleZeroOther, 0, 3, 1, 1});
        cells.push_back({KLVNumPad::kTagZero, 1, 3, 2, 1});
        return make(4, std::move(cells));
    }

    static std::vector<KLVNumPad::Cell> digits() {
        std::vector<KLVNumPad::Cell> cells;
        for (int d = 1; d <= 9; ++d) {
            // Digit 6 gives column 5 % 3 = 2 and row 5 / 3 = 1, both counted from zero.
            cells.push_back({d, (d - 1) % 3, (d - 1) / 3, 1, 1});
        }
        return cells;
    }
};

void KLVNumPad::registerLayouts() {
    static std::once_flag once;
    std::call_once(once, [] {
        NRVNibRegistry::shared().registerNib(
            kNibName, [] { return NRVNibRegistry::TopLevelObjects{KLVNumPadLayouts::plain()}; });
        NRVNibRegistry::shared().registerNib(kNibNameWithReturnKey, [] {
            return NRVNibRegistry::TopLevelObjects{KLVNumPadLayouts::withReturnKey()};
        });
    });
}

std::shared_ptr<KLVNumPad> KLVNumPad::numPad() {
    // Registering here lets callers ask for a pad without any setup of their own; after the first
    // time it does nothing.
    registerLayouts();
    return viewFromNibNamed<KLVNumPad>(kNibName, KLVSharedResourcesBundle());
}

std::shared_ptr<KLVNumPad> KLVNumPad::numPadWithReturnKey() {
    registerLayouts();
    return viewFromNibNamed<KLVNumPad>(kNibNameWithReturnKey, KLVSharedResourcesBundle());
}

void KLVNumPad::awakeFromNib() {
    if (auto key = keyReturn()) {
        key->setImage(kelvoSharedImageNamed(kReturnImageName));
    }
    setReturnKeyEnabled(true);
    applyButtonStyles();
}

void KLVNumPad::applyButtonStyles() {
    for (int tag :
         {kTagDoubleZero, kTagZero, 1, 2, 3, 4, 5, 6, 7, 8, 9, kTagClearAll, kTagDoubleZeroOther}) {
        // The list covers both layouts, so a tag the current one lacks finds no view and is
        // skipped.
        if (auto key = std::dynamic_pointer_cast<KLVButton>(
                viewWithTag(tag) ? viewWithTag(tag)->shared_from_this() : nullptr)) {
            key->setStyle(7);
        }
    }
    if (auto key = keyReturn()) {
        key->setStyle(8);
    }
}

void KLVNumPad::keyboardButtonPressed(const platform::ui::View& sender) {
    const int tag = sender.tag();
    auto d = delegate();
    if (tag >= 1 && tag <= 9) {
        inputString(std::to_string(tag));
    } else if (tag == kTagZero) {
        inputString("0");
    } else if (tag == kTagDoubleZero || tag == kTagDoubleZeroOther) {
        // One call with both characters, not two calls with a zero each.
        inputString("00");
    } else if (tag == kTagReturn && d) {
        d->numPadDidTapReturn(*this);
    } else if (tag == kTagClearAll && d) {
        d->numPadDidTapClearAll(*this);
    }
}

void KLVNumPad::inputString(const std::string& string) {
    if (auto d = delegate()) {
        d->numPadDidTapString(*this, string);
    }
}

void KLVNumPad::setNonZeroKeysEnabled(bool enabled) {
    nonZeroKeysEnabled_ = enabled;
    // The flag alone changes no key. After setKeysDisabledForZero this update has to be called as
    // well for the new keys to follow the flag.
    updateButtonStates();
}

void KLVNumPad::updateButtonStates() {
    for (const auto& key : keysDisabledForZero_) {
        key->setEnabled(nonZeroKeysEnabled_);
    }
}

bool KLVNumPad::returnKeyEnabled() const {
    auto key = keyReturn();
    // False without a return key as well as with a disabled one.
    return key && key->isEnabled();
}

void KLVNumPad::setReturnKeyEnabled(bool enabled) {
    if (auto key = keyReturn()) {
        key->setEnabled(enabled);
    }
}

std::optional<std::string> KLVNumPad::returnKeyAccessibilityLabel() const {
    auto key = keyReturn();
    return key ? std::optional<std::string>(key->accessibilityLabel()) : std::nullopt;
}

void KLVNumPad::setReturnKeyAccessibilityLabel(std::optional<std::string> label) {
    // None reaches the key as an empty label; without a return key the value is dropped.
    if (auto key = keyReturn()) {
        key->setAccessibilityLabel(label.value_or(""));
    }
}

void KLVNumPad::layoutSubviews() {
    constexpr double gap = 1;
    // A gap of 1 goes around and between the keys. At 320 by 216 with 4 columns a cell is (320 -
    // 5) / 4 = 78.75 wide and (216 - 5) / 4 = 52.75 high.
    double w = (bounds().width() - (columns_ + 1) * gap) / columns_;
    double h = (bounds().height() - (rows_ + 1) * gap) / rows_;
    for (const Cell& cell : cells_) {
        if (View* key = viewWithTag(cell.tag)) {
            // A spanning key also takes the gaps it covers: in that layout the wide 0 at column 1
            // starts at 1 + 79.75 = 80.75 and is 2 * 78.75 + 1 = 158.5 wide, which leaves a gap of
            // 1 before the return key at 240.25.
            key->setFrame(Rect{gap + cell.column * (w + gap), gap + cell.row * (h + gap),
                               cell.columns * w + (cell.columns - 1) * gap,
                               cell.rows * h + (cell.rows - 1) * gap});
        }
    }
}

} // namespace payment
