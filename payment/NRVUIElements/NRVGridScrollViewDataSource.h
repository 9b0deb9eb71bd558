#pragma once

#include "payment/NRVUIElements/NRVGridCellView.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollViewDelegate.h"

#include <memory>
#include <optional>
#include <string>

namespace payment {

class NRVGridScrollView;

// Supplies a grid's sections and cells. Optional operations default to "not answered".
class NRVGridScrollViewDataSource {
public:
    virtual ~NRVGridScrollViewDataSource() = default;
    // None: one section.
    virtual std::optional<long> numberOfSectionsInNRVGridScrollView(NRVGridScrollView&) {
        return std::nullopt;
    }
    virtual long gridViewNumberOfCellsInSection(NRVGridScrollView&, long section) = 0;
    virtual std::shared_ptr<NRVGridCellView> gridViewCellAtIndexPath(NRVGridScrollView&,
                                                                     platform::ui::IndexPath) = 0;
    // Filler cells past a section's count, asked only while the grid fills with empty cells.
    virtual std::shared_ptr<NRVGridCellView> gridViewEmptyCellAtIndexPath(NRVGridScrollView&,
                                                                          platform::ui::IndexPath) {
        return nullptr;
    }
    virtual std::optional<std::string> gridViewTextForLabelAtIndexPath(NRVGridScrollView&,
                                                                       platform::ui::IndexPath) {
        return std::nullopt;
    }
    virtual void gridViewDidChangeEditingStateOfCell(NRVGridScrollView&, NRVGridCellView&,
                                                     platform::ui::IndexPath) {}
};

// Hears the grid's scrolling and the taps and long presses on its cells.
class NRVGridScrollViewDelegate : public platform::ui::ScrollViewDelegate {
public:
    virtual void gridViewDidSelectCellAtIndexPath(NRVGridScrollView&, platform::ui::IndexPath) {}
    virtual void gridViewDidLongPressCellAtIndexPath(NRVGridScrollView&, platform::ui::IndexPath) {}
};

} // namespace payment
