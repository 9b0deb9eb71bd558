/*
 * Hosts a web page and a spinner in a table cell and ties them to the element that supplies the
 * content. The element is the page's navigation delegate, and that link also tells the cell whose
 * page it holds.
 */
#include "payment/dialogs/QWebInlineCell.h"

#include "payment/dialogs/QWebInlineElement.h"

namespace payment {

namespace ui = platform::ui;

QWebInlineCell::QWebInlineCell(std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)) {}

void QWebInlineCell::prepareForElement(const std::shared_ptr<QWebInlineElement>& element,
                                       ui::TableView*) {
    // The same element coming back keeps its loaded page; building again would restart the load at
    // each table refresh.
    if (page_ && page_->navigationDelegate() == element) {
        return;
    }
    if (area_) {
        area_->removeFromSuperview();
        activity_->removeFromSuperview();
    }
    // Scripts stay on: the row measures the page with one.
    page_ = platform::WebView::make({});
    area_ = ui::make<ui::WebView>();
    activity_ = ui::make<ui::ActivityIndicator>(ui::ActivityIndicatorStyle::Gray);
    if (page_) {
        page_->setNavigationDelegate(std::weak_ptr<platform::NavigationDelegate>(element));
        area_->setPage(page_);
    }
    activity_->setHidesWhenStopped(true);
    activity_->startAnimating();
    contentView().addSubview(area_);
    contentView().addSubview(activity_);
    setNeedsLayout();
    // This comes last because the element loads into this cell's `page_`, which must exist by
    // then.
    element->load();
}

void QWebInlineCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    if (!area_) {
        return;
    }
    ui::Rect bounds = contentView().bounds();
    area_->setFrame(bounds);
    // The spinner keeps its own size: 20 by 20 in a row of 320 by 300 lands at 150, 140.
    ui::Size size = activity_->frame().size;
    activity_->setFrame({{bounds.midX() - size.width / 2, bounds.midY() - size.height / 2}, size});
}

} // namespace payment
