#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollArea.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::ui {

// The box of an alert: title, message, text fields and buttons. Both alert kinds show one.
// Buttons are kept by index; two sit side by side with the cancel button on the left, more
// are stacked with the cancel button last.
class AlertPanel : public View {
public:
    static constexpr double width = 270;

    AlertPanel();

    const std::string& title() const { return title_->text(); }
    void setTitle(std::string t);
    const std::string& message() const { return message_->text(); }
    void setMessage(std::string m);

    void setButtons(const std::vector<std::string>& titles, std::optional<size_t> cancelIndex,
                    std::function<void(size_t)> pressed);
    const std::vector<std::shared_ptr<Button>>& buttons() const { return buttons_; }
    std::vector<std::string> buttonTitles() const;
    Button* button(size_t index) const;
    std::optional<size_t> indexOfButton(const std::string& title) const;

    TextField& addTextField();
    void removeTextFields();
    const std::vector<std::shared_ptr<TextField>>& textFields() const { return fields_; }

    // The panel's height at its fixed width, at most `maxHeight`: buttons that do not fit
    // scroll.
    double preferredHeight(double maxHeight) const;
    // Brings a button that the list scrolled away back in sight.
    void scrollToButton(size_t index);
    void layoutSubviews() override;
    // Presses the button that Return and Space press: with one or two buttons the one that is
    // not Cancel, else the only one. A longer list is a choice, with no default. False when
    // there is none.
    bool pressDefaultButton();

private:
    std::vector<size_t> displayOrder() const;
    bool sideBySide() const { return buttons_.size() == 2; }
    double textHeight(const Label& l) const;
    double headerHeight() const;
    double buttonsHeight() const;

    std::shared_ptr<Label> title_;
    std::shared_ptr<Label> message_;
    std::vector<std::shared_ptr<TextField>> fields_;
    std::shared_ptr<ScrollArea> buttonArea_;
    std::vector<std::shared_ptr<Button>> buttons_;
    std::optional<size_t> cancelIndex_;
};

} // namespace platform::ui
