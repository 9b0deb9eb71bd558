/*
 * Builds a button's table row, styles it by the element's look and routes presses of the inner
 * button to the controller action. The row cell comes from the table's reuse pool or is made new;
 * either way the button inside is found by tag and its look, title and enabled state are written
 * again, since a reused cell still carries its previous row's state. The element holds its cell
 * weakly, so setEnabled can update a live row without keeping it alive.
 */
#include "payment/forms/QPECButtonElement.h"

#include "payment/NRVUIElements/KLVColorStyle.h"
#include "payment/NRVUIElements/KelvoFont.h"
#include "payment/NRVUIElements/NRVButton.h"
#include "payment/forms/QDialogController.h"

namespace payment {

namespace ui = platform::ui;

namespace {

constexpr double kTitleSize = 15;

// Works on a cell typed as the plain base class, as dequeued ones are; gives null when the tagged
// view is absent or is no NRVButton.
NRVButton* buttonIn(ui::TableViewCell& cell) {
    return dynamic_cast<NRVButton*>(cell.contentView().viewWithTag(QPECButtonElement::kButtonTag));
}

// The look's button covers the content view and follows its size.
class ButtonRowCell : public ui::TableViewCell {
public:
    explicit ButtonRowCell(std::string identifier)
        : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(identifier)) {
        auto button = ui::make<NRVButton>(ui::ButtonType::Custom);
        button->setTag(QPECButtonElement::kButtonTag);
        contentView().addSubview(button);
        setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    }
    void layoutSubviews() override {
        // The base call goes first, so the button takes the content view's bounds after they are
        // settled.
        ui::TableViewCell::layoutSubviews();
        if (auto* button = buttonIn(*this))
            button->setFrame(contentView().bounds());
    }
};

} // namespace

// Cells pool by look: a red button asks for QPECButtonElement4, a primary one for
// QPECButtonElement1. One both red and primary also gets 4, and style() sets its bold font again.
std::string QPECButtonElement::reuseIdentifier() const {
    return className() + std::to_string(styleNumber());
}

void QPECButtonElement::style(NRVButton& button) const {
    KLVColorStyle look = red_ ? 10 : 23;
    // A look without a colour falls back to the tint, which then also serves the faded disabled
    // title.
    ui::Color color = colorForStyle(look).value_or(tintColor());
    bool bold = primary_;
    button.setTitleLabelFont(bold ? KelvoFont::kelvoButtonBoldFontOfSize(kTitleSize)
                                  : KelvoFont::kelvoButtonFontOfSize(kTitleSize));
    button.setTitleColor(color, kControlStateNormal);
    // Pressed, the title darkens: faded, it would no longer read on the form's white.
    button.setTitleColor(colorForStyle(look, kControlStateHighlighted), kControlStateHighlighted);
    button.setTitleColor(color.withAlpha(0.25), kControlStateDisabled);
    button.setBackgroundColor(ui::Color::clear(), kControlStateNormal);
}

void QPECButtonElement::setEnabled(bool enabled) {
    // The flag is set before the cell is looked up, so a row without a live cell takes it when
    // next built.
    QButtonElement::setEnabled(enabled);
    auto shown = cell_.lock();
    if (!shown)
        return;
    shown->setUserInteractionEnabled(enabled);
    if (auto* button = buttonIn(*shown))
        button->setEnabled(enabled);
}

std::shared_ptr<ui::TableViewCell> QPECButtonElement::getCellForTableView(ui::TableView& table,
                                                                          QDialogController* c) {
    auto cell = table.dequeueReusableCell(reuseIdentifier());
    if (!cell)
        cell = ui::make<ButtonRowCell>(reuseIdentifier());
    NRVButton* button = buttonIn(*cell);
    style(*button);
    button->setEnabled(enabled());
    button->setTitle(title());
    button->setAccessibilityLabel(title().value_or(""));
    // The closure is stored in a button inside the cell, so a strong pointer to the cell would
    // make a cycle that keeps both alive.
    std::weak_ptr<QElement> weakSelf = shared_from_this();
    std::weak_ptr<ui::TableViewCell> weakCell = cell;
    std::weak_ptr<ui::ViewController> weakController =
        c ? c->weak_from_this() : std::weak_ptr<ui::ViewController>();
    std::weak_ptr<ui::View> weakTable = table.weak_from_this();
    button->setAction("TouchInside", [weakSelf, weakCell, weakController, weakTable] {
        auto self = std::static_pointer_cast<QPECButtonElement>(weakSelf.lock());
        auto shownCell = weakCell.lock();
        auto shownTable = std::dynamic_pointer_cast<ui::TableView>(weakTable.lock());
        if (!self || !shownCell || !shownTable)
            return;
        // The position is asked for at the press, as rows may have moved since the cell was built.
        auto path = shownTable->indexPathForCell(*shownCell);
        auto controller = std::dynamic_pointer_cast<QDialogController>(weakController.lock());
        if (path)
            self->blockSelected(controller.get(), *path);
    });
    cell->setUserInteractionEnabled(enabled());
    cell_ = cell;
    return cell;
}

void QPECButtonElement::selected(ui::TableView& table, QDialogController*, ui::IndexPath path) {
    table.deselectRowAtIndexPath(path, true);
}

void QPECButtonElement::blockSelected(QDialogController* controller, ui::IndexPath) {
    handleElementSelected(controller);
}

} // namespace payment
