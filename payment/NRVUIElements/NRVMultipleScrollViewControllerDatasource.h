#pragma once

#include "payment/NRVUIElements/NRVColumnPagingScrollViewDataSource.h"
#include "platform/ui/Geometry.h"

#include <cstddef>
#include <memory>
#include <optional>

namespace payment {

class NRVMultipleScrollViewController;

// Supplies the rows of a multiple scroll view controller. The margin and the page insets are
// optional: not answered (nullopt) means margin 0 and the row's own column inset.
class NRVMultipleScrollViewControllerDatasource {
public:
    virtual ~NRVMultipleScrollViewControllerDatasource() = default;
    virtual size_t
    numberOfRowsInMutlipleScrollViewController(NRVMultipleScrollViewController& controller) = 0;
    virtual std::shared_ptr<NRVColumnPagingScrollViewDataSource>
    mutlipleScrollViewControllerDatasourceForColumnPagingScrollViewAtIndex(
        NRVMultipleScrollViewController& controller, size_t row) = 0;
    virtual double
    mutlipleScrollViewControllerHeightForRowAtIndex(NRVMultipleScrollViewController& controller,
                                                    size_t row) = 0;
    virtual std::optional<double>
    mutlipleScrollViewControllerHorizontalMarginForRowAtIndex(NRVMultipleScrollViewController&,
                                                              size_t) {
        return std::nullopt;
    }
    virtual std::optional<platform::ui::EdgeInsets>
    mutlipleScrollViewControllerPageInsetsForRowAtIndex(NRVMultipleScrollViewController&, size_t) {
        return std::nullopt;
    }
};

} // namespace payment
