/*
 * Declares a carousel that is driven by one list of items and acts as its own data source on two
 * levels. The row callbacks fix the number of rows, their heights, margins and page insets, and
 * the column callbacks supply the pages inside a row. Setting new items is what starts a reload.
 */
#pragma once

#include "payment/NRVUIElements/NRVCarouselItem.h"
#include "payment/NRVUIElements/NRVMultipleScrollViewController.h"

#include <memory>
#include <vector>

namespace payment {

// A paged introduction: row 0 shows each page's title and picture (neighbours peeking in from
// 25-point margins), row 1 its text; both always show the same page. Its own data source for
// the rows and for their columns.
class NRVCarouselViewController : public NRVMultipleScrollViewController,
                                  public NRVMultipleScrollViewControllerDatasource {
public:
    // Applies to row 0 alone; the text row has a horizontal margin of 0.
    static constexpr double pictureRowMargin = 25;

    NRVCarouselViewController() = default;

    const std::vector<std::shared_ptr<NRVCarouselItem>>& carouselItems() const { return items_; }
    // Replaces the whole list and reloads the rows.
    void setCarouselItems(std::vector<std::shared_ptr<NRVCarouselItem>> items);
    // Returns null when the index is past the last item.
    std::shared_ptr<NRVCarouselItem> carouselItemAtIndex(size_t index) const;
    double heightForBottom() const { return heightForBottom_; }
    // Only stores the value, which counts the next time the row heights are asked for; a larger
    // text row makes the picture row smaller by the same amount.
    void setHeightForBottom(double h) { heightForBottom_ = h; }

    void viewDidLoad() override;

    size_t numberOfColumnsInColumPagingView(NRVColumnPagingScrollView& view) override;
    platform::ui::View::Ptr columnPagingView(NRVColumnPagingScrollView& view,
                                             size_t column) override;

    size_t numberOfRowsInMutlipleScrollViewController(NRVMultipleScrollViewController&) override;
    // Returns this controller for every row, so the column callbacks have to tell the rows apart
    // by the view they are given.
    std::shared_ptr<NRVColumnPagingScrollViewDataSource>
    mutlipleScrollViewControllerDatasourceForColumnPagingScrollViewAtIndex(
        NRVMultipleScrollViewController&, size_t row) override;
    double mutlipleScrollViewControllerHeightForRowAtIndex(NRVMultipleScrollViewController&,
                                                           size_t row) override;
    std::optional<double>
    mutlipleScrollViewControllerHorizontalMarginForRowAtIndex(NRVMultipleScrollViewController&,
                                                              size_t row) override;
    std::optional<platform::ui::EdgeInsets>
    mutlipleScrollViewControllerPageInsetsForRowAtIndex(NRVMultipleScrollViewController&,
                                                        size_t row) override;

private:
    // An entry may be null and then shows as a blank page.
    std::vector<std::shared_ptr<NRVCarouselItem>> items_;
    double heightForBottom_ = 100;
};

} // namespace payment
