#pragma once

#include "platform/ui/View.h"

#include <cstddef>

namespace payment {

class NRVColumnPagingScrollView;

// Supplies the columns of a column paging view.
class NRVColumnPagingScrollViewDataSource {
public:
    virtual ~NRVColumnPagingScrollViewDataSource() = default;
    virtual size_t numberOfColumnsInColumPagingView(NRVColumnPagingScrollView& view) = 0;
    // Null leaves the column's page empty.
    virtual platform::ui::View::Ptr columnPagingView(NRVColumnPagingScrollView& view,
                                                     size_t column) = 0;
};

} // namespace payment
