/*
 * Lays out one wrapping label inside a margin and works out the height a text needs with that
 * margin. The height function is static and needs no footer, while layoutSubviews fits the label
 * into whatever size the footer got, so both must go by the same padding.
 */
#include "payment/NRVUIElements/NRVTableViewFooter.h"

#include <algorithm>
#include <cmath>

namespace payment {

using namespace platform::ui;

NRVTableViewFooter::NRVTableViewFooter(std::string reuseIdentifier, double padding)
    : TableViewHeaderFooterView(std::move(reuseIdentifier)), padding_(padding),
      footerTextLabel_(make<Label>()) {
    footerTextLabel_->setNumberOfLines(0);
    footerTextLabel_->setTextAlignment(TextAlignment::Center);
    contentView().addSubview(footerTextLabel_);
    // Room for the padding before the table gives the footer its size.
    contentView().setBounds({0, 0, 2 * padding, 2 * padding});
}

double NRVTableViewFooter::heightForFooterWithText(const std::string& text,
                                                   const std::optional<Font>& font, TextAlignment,
                                                   double screenWidth, double padding) {
    if (screenWidth == 0 || !font || text.empty()) {
        return 0;
    }
    // Alignment moves lines sideways only; the wrapped height does not depend on it.
    double width = std::max(1.0, screenWidth - 2 * padding);
    // With a width of 320 and a padding of 10 the text wraps at 300; if it measures 33.2 high, the
    // result is 20 + 34 = 54.
    return 2 * padding + std::ceil(font->measureText(text, width).height);
}

void NRVTableViewFooter::layoutSubviews() {
    TableViewHeaderFooterView::layoutSubviews();
    double width = std::max(0.0, bounds().width() - 2 * padding_);
    double fitted = footerTextLabel_->sizeThatFits({width, 0}).height;
    double room = std::max(0.0, bounds().height() - 2 * padding_);
    // The label is as high as its text but stays out of the bottom padding: a footer 50 high with
    // padding 10 leaves it at most 30.
    footerTextLabel_->setFrame({padding_, padding_, width, std::min(fitted, room)});
}

} // namespace payment
