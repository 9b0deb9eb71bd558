#pragma once

#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewHeaderFooterView.h"

#include <memory>
#include <optional>
#include <string>

namespace payment {

// A section footer whose centred text wraps over as many lines as it needs, with `padding`
// around it.
class NRVTableViewFooter : public platform::ui::TableViewHeaderFooterView {
public:
    NRVTableViewFooter(std::string reuseIdentifier, double padding);

    platform::ui::Label* footerTextLabel() const { return footerTextLabel_.get(); }
    double padding() const { return padding_; }
    // The table's footer title, font and colour land in the wrapping label.
    platform::ui::Label* textLabel() const override { return footerTextLabel_.get(); }

    // The footer's height for `text`: twice the padding plus the wrapped text rounded up to a
    // whole point; 0 without a width, a font or a text.
    static double heightForFooterWithText(const std::string& text,
                                          const std::optional<platform::ui::Font>& font,
                                          platform::ui::TextAlignment alignment, double screenWidth,
                                          double padding);

    void layoutSubviews() override;

private:
    double padding_;
    std::shared_ptr<platform::ui::Label> footerTextLabel_;
};

} // namespace payment
