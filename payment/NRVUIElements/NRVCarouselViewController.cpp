/*
 * Turns a list of items into two rows of paged columns, pictures above and texts below. The
 * controller registers itself as data source for the rows in viewDidLoad and then hands itself out
 * again as the source of each row's columns. Both rows therefore read the same items_, and a
 * column index means the same item in either. Replacing the items reloads everything.
 */
#include "payment/NRVUIElements/NRVCarouselViewController.h"

#include "payment/NRVUIElements/NRVCarouselBottomView.h"
#include "payment/NRVUIElements/NRVCarouselTopView.h"

namespace payment {

using platform::ui::EdgeInsets;
using platform::ui::View;

void NRVCarouselViewController::viewDidLoad() {
    // The controller must be owned by a shared_ptr: without an owner lock() yields null and no
    // data source is set.
    auto self = std::static_pointer_cast<NRVCarouselViewController>(weak_from_this().lock());
    // This comes before the base viewDidLoad, so that whatever the base asks of its data source
    // there already reaches this object.
    setDataSource(std::static_pointer_cast<NRVMultipleScrollViewControllerDatasource>(self));
    NRVMultipleScrollViewController::viewDidLoad();
}

void NRVCarouselViewController::setCarouselItems(
    std::vector<std::shared_ptr<NRVCarouselItem>> items) {
    items_ = std::move(items);
    reloadData();
}

std::shared_ptr<NRVCarouselItem>
NRVCarouselViewController::carouselItemAtIndex(size_t index) const {
    // Null stands for an index past the end; columnPagingView turns it into a blank page.
    return index < items_.size() ? items_[index] : nullptr;
}

size_t NRVCarouselViewController::numberOfColumnsInColumPagingView(NRVColumnPagingScrollView&) {
    return items_.size();
}

// A new page view every time: the rows keep only the pages in sight.
View::Ptr NRVCarouselViewController::columnPagingView(NRVColumnPagingScrollView& view,
                                                      size_t column) {
    auto item = carouselItemAtIndex(column);
    // Both rows share this method, so the row of the asking view decides which kind of page is
    // built.
    if (indexForColumnPagingScrollView(view) == 0) {
        auto page = platform::ui::make<NRVCarouselTopView>();
        // An empty frame is enough here, because the paging view sizes and centres the page before
        // inserting it.
        page->setFrame({});
        page->label()->setText(item ? item->title().value_or("") : "");
        page->imageView()->setImage(item ? item->image() : nullptr);
        return page;
    }
    auto page = platform::ui::make<NRVCarouselBottomView>();
    page->setFrame({});
    page->label()->setText(item ? item->text().value_or("") : "");
    return page;
}

size_t NRVCarouselViewController::numberOfRowsInMutlipleScrollViewController(
    NRVMultipleScrollViewController&) {
    return 2;
}

std::shared_ptr<NRVColumnPagingScrollViewDataSource>
NRVCarouselViewController::mutlipleScrollViewControllerDatasourceForColumnPagingScrollViewAtIndex(
    NRVMultipleScrollViewController&, size_t) {
    auto self = std::static_pointer_cast<NRVCarouselViewController>(weak_from_this().lock());
    return std::static_pointer_cast<NRVColumnPagingScrollViewDataSource>(self);
}

// The picture row takes what the header and the text row leave between the layout insets.
double NRVCarouselViewController::mutlipleScrollViewControllerHeightForRowAtIndex(
    NRVMultipleScrollViewController&, size_t row) {
    if (row != 0) {
        return heightForBottom_;
    }
    double header = headerView() ? headerView()->frame().height() : 0;
    // A view 600 high with insets of 20 and 0, a header of 50 and a text row of 100 leaves 430.
    return view().bounds().height() - topLayoutInset_NRV() - bottomLayoutInset_NRV() -
           heightForBottom_ - header;
}

std::optional<double>
NRVCarouselViewController::mutlipleScrollViewControllerHorizontalMarginForRowAtIndex(
    NRVMultipleScrollViewController&, size_t row) {
    return row == 0 ? pictureRowMargin : 0;
}

// Ten points between neighbouring pictures, one kept free under them.
std::optional<EdgeInsets>
NRVCarouselViewController::mutlipleScrollViewControllerPageInsetsForRowAtIndex(
    NRVMultipleScrollViewController&, size_t row) {
    return row == 0 ? EdgeInsets{0, 5, 1, 5} : EdgeInsets{};
}

} // namespace payment
