#pragma once

#include <cstddef>

namespace payment {

class NRVColumnPagingScrollView;

// Hears of page changes and scrolling. Only the page change must be answered; the other
// notifications are not answered unless overridden.
class NRVColumnPagingScrollViewDelegate {
public:
    virtual ~NRVColumnPagingScrollViewDelegate() = default;
    virtual void columnPagingViewDidChangePageToIndex(NRVColumnPagingScrollView& view,
                                                      size_t index) = 0;
    virtual void columnPagingViewDidScroll(NRVColumnPagingScrollView&) {}
    virtual void columnPagingViewWillBeginDragging(NRVColumnPagingScrollView&) {}
    virtual void columnPagingViewWillAddViewForColumn(NRVColumnPagingScrollView&, size_t) {}
    virtual void columnPagingViewDidAddViewForColumn(NRVColumnPagingScrollView&, size_t) {}
    // Removal reports the position (the page slot), not the column.
    virtual void columnPagingViewWillRemoveViewForColumn(NRVColumnPagingScrollView&, size_t) {}
    virtual void columnPagingViewDidRemoveViewForColumn(NRVColumnPagingScrollView&, size_t) {}
};

} // namespace payment
