#include "payment/forms/QEntryTableViewCell.h"

#include "payment/NRVUIElements/NRVWobble.h"
#include "payment/forms/QAppearance.h"
#include "payment/forms/QDialogController.h"

namespace payment {

namespace ui = platform::ui;

// Forwards the text field's calls to the cell that owns it.
class QEntryTableViewCell::FieldDelegate : public ui::TextFieldDelegate {
public:
    explicit FieldDelegate(QEntryTableViewCell& cell) : cell_(cell) {}
    bool textFieldShouldChangeCharactersInRange(ui::TextField& field, ui::TextRange range,
                                                const std::string& replacement) override {
        return cell_.textFieldShouldChangeCharactersInRange(field, range, replacement);
    }
    void textFieldDidBeginEditing(ui::TextField&) override { cell_.textFieldDidBeginEditing(); }
    void textFieldDidEndEditing(ui::TextField& field) override {
        cell_.textFieldDidEndEditing(field);
    }

private:
    QEntryTableViewCell& cell_;
};

namespace {

// The byte offset of a UTF-16 position in a UTF-8 text (clamped to its end).
size_t byteOffset(const std::string& text, size_t utf16Units) {
    size_t bytes = 0;
    while (bytes < text.size() && utf16Units > 0) {
        auto lead = static_cast<unsigned char>(text[bytes]);
        size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        utf16Units -= std::min<size_t>(utf16Units, length == 4 ? 2 : 1);
        bytes = std::min(text.size(), bytes + length);
    }
    return bytes;
}

std::string replaced(const std::string& text, ui::TextRange range, const std::string& with) {
    size_t start = byteOffset(text, range.location);
    size_t end = start + byteOffset(text.substr(start), range.length);
    return text.substr(0, start) + with + text.substr(end);
}

} // namespace

QEntryTableViewCell::QEntryTableViewCell(std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)),
      title_(ui::make<ui::Label>()), textField_(ui::make<ui::TextField>()),
      fieldDelegate_(std::make_shared<FieldDelegate>(*this)) {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    title_->setFont(QAppearance::defaultAppearance().labelFont);
    textField_->setFont(QAppearance::defaultAppearance().entryFont);
    textField_->setDelegate(fieldDelegate_);
    contentView().addSubview(title_);
    contentView().addSubview(textField_);
}

void QEntryTableViewCell::prepareForElement(std::shared_ptr<QEntryElement> element, ui::TableView*,
                                            QDialogController* controller) {
    element_ = std::move(element);
    controller_ = controller ? controller->weak_from_this() : std::weak_ptr<ui::ViewController>();
    title_->setText(element_->title().value_or(""));
    textField_->setText(element_->textValue().value_or(""));
    textField_->setPlaceholder(element_->placeholder().value_or(""));
    textField_->setSecureTextEntry(element_->secureTextEntry());
    textField_->setEnabled(element_->enabled());
    bool valid = isValidAfterEntry();
    colorTextField(*textField_, valid || sanitizedStringValue().empty());
    setNeedsLayout();
}

std::string QEntryTableViewCell::textAfterChange(const std::string& text, ui::TextRange range,
                                                 const std::string& replacement) {
    return replaced(text, range, replacement);
}

bool QEntryTableViewCell::isValidAfterEntry() const {
    return element_->isValidInputDuringEntry(false, !sanitizedStringValue().empty());
}

bool QEntryTableViewCell::textFieldShouldChangeCharactersInRange(ui::TextField& field,
                                                                 ui::TextRange range,
                                                                 const std::string& replacement) {
    if (!element_)
        return true;
    if (auto delegate = element_->delegate())
        if (auto answer =
                delegate->QEntryShouldChangeCharactersInRange(range, replacement, *element_, *this))
            return *answer;
    std::string candidate = replaced(sanitizedStringValue(), range, replacement);
    field.setTextColor(QAppearance::defaultAppearance().entryTextColorEnabled);
    auto previous = element_->textValue();
    element_->setTextValue(candidate);
    bool accepted = element_->isValidInputDuringEntry(true, true);
    if (!accepted) {
        animateForbiddenInputForView(field);
        element_->setTextValue(previous);
    }
    return accepted;
}

void QEntryTableViewCell::textFieldDidBeginEditing() {
    auto controller = std::dynamic_pointer_cast<QDialogController>(controller_.lock());
    if (element_ && controller)
        controller->entryDidBeginEditing(*element_);
}

void QEntryTableViewCell::textFieldDidEndEditing(ui::TextField& field) {
    if (!element_)
        return;
    auto element = element_;
    element->setTextValue(field.text());
    if (auto delegate = element->delegate())
        delegate->QEntryDidEndEditingElement(*element, *this);
    auto controller = std::dynamic_pointer_cast<QDialogController>(controller_.lock());
    element->handleElementSelected(controller.get());
    bool valid = isValidAfterEntry();
    if (!valid) {
        animateForbiddenInputForView(field);
        const auto& message = element->errorMessage();
        if (!sanitizedStringValue().empty() && message && controller)
            controller->showErrorMessage(*message);
    }
    colorTextField(field, valid);
}

void QEntryTableViewCell::colorTextField(ui::TextField& field, bool valid) {
    const auto& appearance = QAppearance::defaultAppearance();
    if (!valid)
        field.setTextColor(invalidEntryTextColor());
    else
        field.setTextColor(field.isEnabled() ? appearance.entryTextColorEnabled
                                             : appearance.entryTextColorDisabled);
}

void QEntryTableViewCell::animateForbiddenInputForView(ui::View& view) {
    view.layer().addAnimation(wobbleAnimation(), "transform");
}

std::shared_ptr<ui::KeyframeAnimation> QEntryTableViewCell::wobbleAnimation() {
    if (!wobble_)
        wobble_ = payment::wobbleAnimation();
    return wobble_;
}

void QEntryTableViewCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    ui::Rect box = contentView().bounds();
    double titleWidth = title_->text().empty() ? 0 : std::min(110.0, box.size.width / 3);
    title_->setFrame({{10, 0}, {titleWidth, box.size.height}});
    double x = 10 + titleWidth + (titleWidth > 0 ? 10 : 0);
    textField_->setFrame({{x, 0}, {std::max(0.0, box.size.width - x - 10), box.size.height}});
}

void QEntryTableViewCell::prepareForReuse() {
    ui::TableViewCell::prepareForReuse();
    element_.reset();
}

} // namespace payment
