// A form's button row as drawn: its title, pressed too, on the white of the form.
#include "payment/forms/QPECButtonElement.h"

#include "payment/NRVUIElements/NRVButton.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/test/ContrastAudit.h"

#include <gtest/gtest.h>

namespace payment {
namespace {

namespace ui = platform::ui;

// A pressed title darkens rather than fades, so it reads at 4.5:1 as the released one does, in
// the tinted, primary and red looks alike.
TEST(ButtonElement, APressedTitleReadsAtFourAndAHalfToOne) {
    struct Case {
        const char* what;
        bool primary;
        bool red;
    };
    for (const Case& c :
         {Case{"plain", false, false}, Case{"primary", true, false}, Case{"red", false, true}}) {
        auto element = std::make_shared<QPECButtonElement>(std::string("Pay"));
        element->setPrimary(c.primary);
        element->setRed(c.red);
        ui::TableView table;
        auto cell = element->getCellForTableView(table, nullptr);
        auto* button = dynamic_cast<NRVButton*>(
            cell->contentView().viewWithTag(QPECButtonElement::kButtonTag));
        ASSERT_TRUE(button) << c.what;
        cell->setBackgroundColor(ui::Color::whiteColor());
        for (bool pressed : {false, true}) {
            button->setHighlighted(pressed);
            EXPECT_EQ(ui::test::unreadableTexts(*cell), std::vector<std::string>{})
                << c.what << (pressed ? ", pressed" : "");
        }
    }
}

} // namespace
} // namespace payment
