#pragma once

#include "payment/NRVUIElements/NRVTableViewRow.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace payment {

// One section of a sectioned table: its header and footer texts and looks, and its rows.
class NRVTableViewSection {
public:
    std::optional<std::string> title;
    std::optional<platform::ui::Font> headerFont;
    std::optional<platform::ui::Color> headerTextColor;
    std::optional<std::string> footerText;
    // With a footer font the section gets the kit's own wrapping footer view.
    std::optional<platform::ui::Font> footerFont;
    std::optional<platform::ui::Color> footerTextColor;
    std::vector<std::shared_ptr<NRVTableViewRow>> rows;

    // Null when `index` is not below the row count.
    std::shared_ptr<NRVTableViewRow> rowAtIndex(size_t index) const;
};

} // namespace payment
