/*
 * Gives every new row a factory that builds a plain table cell on request.
 */
#include "payment/NRVUIElements/NRVTableViewRow.h"

namespace payment {

NRVTableViewRow::NRVTableViewRow()
    : cellClass([](platform::ui::TableViewCellStyle style, const std::string& identifier) {
          return platform::ui::make<platform::ui::TableViewCell>(style, identifier);
      }) {}

} // namespace payment
