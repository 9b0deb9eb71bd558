/*
 * Stretches a content view over the whole header or footer and insets its label 15 points on both
 * sides, with the width held at zero when the view is narrower than 30.
 */
#include "platform/ui/TableViewHeaderFooterView.h"

namespace platform::ui {

namespace {

constexpr double textInset = 15;

} // namespace

TableViewHeaderFooterView::TableViewHeaderFooterView(std::string reuseIdentifier)
    : reuseIdentifier_(std::move(reuseIdentifier)), content_(make<View>()), label_(make<Label>()) {
    addSubview(content_);
    content_->addSubview(label_);
}

void TableViewHeaderFooterView::layoutSubviews() {
    content_->setFrame({{0, 0}, bounds().size});
    label_->setFrame(
        {textInset, 0, std::max(0.0, bounds().width() - 2 * textInset), bounds().height()});
}

} // namespace platform::ui
