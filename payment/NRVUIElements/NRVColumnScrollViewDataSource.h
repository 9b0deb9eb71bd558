#pragma once

#include "payment/NRVUIElements/NRVGridCellView.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollViewDelegate.h"

#include <memory>
#include <optional>
#include <string>

namespace payment {

class NRVColumnScrollView;

// Supplies a column strip's sections, cells and titles. The title is optional: none means
// "not answered", and the strip then shows no titles.
class NRVColumnScrollViewDataSource {
public:
    virtual ~NRVColumnScrollViewDataSource() = default;
    virtual long columnViewNumberOfSections(NRVColumnScrollView&) = 0;
    virtual long columnViewNumberOfCellsInSection(NRVColumnScrollView&, long section) = 0;
    virtual std::shared_ptr<NRVGridCellView> columnViewCellAtIndexPath(NRVColumnScrollView&,
                                                                       platform::ui::IndexPath) = 0;
    virtual std::optional<std::string> columnViewTitleForSection(NRVColumnScrollView&, long) {
        return std::nullopt;
    }
};

// Hears the strip's scrolling and the taps and long presses on its cells.
class NRVColumnScrollViewDelegate : public platform::ui::ScrollViewDelegate {
public:
    virtual void columnViewDidSelectCellAtIndexPath(NRVColumnScrollView&, platform::ui::IndexPath) {
    }
    virtual void columnViewDidLongPressCellAtIndexPath(NRVColumnScrollView&,
                                                       platform::ui::IndexPath) {}
};

} // namespace payment
