#pragma once

#include "payment/forms/QEntryElement.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayerAnimation.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"

#include <memory>
#include <string>

namespace payment {

class QDialogController;

// The row of a text entry: the title on the left, the text field on the right. The cell is its
// text field's delegate and runs the entry's checks as the merchant types and leaves the field.
class QEntryTableViewCell : public platform::ui::TableViewCell {
public:
    explicit QEntryTableViewCell(std::string reuseIdentifier);

    // Fills the cell from the element and colours a text that fails its checks at once.
    virtual void prepareForElement(std::shared_ptr<QEntryElement> element,
                                   platform::ui::TableView* table, QDialogController* controller);
    const std::shared_ptr<QEntryElement>& entryElement() const { return element_; }
    platform::ui::TextField& textField() { return *textField_; }
    platform::ui::Label& titleLabel() { return *title_; }

    bool textFieldShouldChangeCharactersInRange(platform::ui::TextField& field,
                                                platform::ui::TextRange range,
                                                const std::string& replacement);
    void textFieldDidEndEditing(platform::ui::TextField& field);
    // Shows the form's previous/next/done bar.
    void textFieldDidBeginEditing();

    std::string sanitizedStringValue() const { return textField_->text(); }
    // The text once `range` (in UTF-16 units) is replaced by `replacement`.
    static std::string textAfterChange(const std::string& text, platform::ui::TextRange range,
                                       const std::string& replacement);
    void colorTextField(platform::ui::TextField& field, bool valid);
    void animateForbiddenInputForView(platform::ui::View& view);
    // Made on first use, then reused.
    std::shared_ptr<platform::ui::KeyframeAnimation> wobbleAnimation();

    void layoutSubviews() override;
    void prepareForReuse() override;

protected:
    // A cell with several fields points these at the field being worked on and its entry, so
    // the checks above serve each of its fields.
    void setCurrentTextField(std::shared_ptr<platform::ui::TextField> field) {
        textField_ = std::move(field);
    }
    void setCurrentEntryElement(std::shared_ptr<QEntryElement> element) {
        element_ = std::move(element);
    }

private:
    class FieldDelegate;
    // The check a left field gets: optional fields are excused only while empty.
    bool isValidAfterEntry() const;

    std::shared_ptr<platform::ui::Label> title_;
    std::shared_ptr<platform::ui::TextField> textField_;
    std::shared_ptr<FieldDelegate> fieldDelegate_;
    std::shared_ptr<QEntryElement> element_;
    std::weak_ptr<platform::ui::ViewController> controller_;
    std::shared_ptr<platform::ui::KeyframeAnimation> wobble_;
};

} // namespace payment
