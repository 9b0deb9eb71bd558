/*
 * Keeps a cell highlighted from the start of a touch until it ends or is cancelled, and builds
 * index paths, refusing negative numbers.
 */
#include "payment/NRVUIElements/NRVGridCellView.h"

namespace payment {

std::optional<platform::ui::IndexPath> indexPathForCellIndex(long cellIndex, long section) {
    if (cellIndex < 0 || section < 0) {
        return std::nullopt;
    }
    return platform::ui::IndexPath::forRow(cellIndex, section);
}

NRVGridCellView::NRVGridCellView(std::string reuseIdentifier)
    : reuseIdentifier_(std::move(reuseIdentifier)) {}

void NRVGridCellView::touchesBegan(const platform::ui::Touch& t) {
    View::touchesBegan(t);
    // Goes through the virtual setter, so a subclass that shows the state is told.
    setHighlighted(true);
}

void NRVGridCellView::touchesEnded(const platform::ui::Touch& t) {
    View::touchesEnded(t);
    setHighlighted(false);
}

void NRVGridCellView::touchesCancelled(const platform::ui::Touch& t) {
    View::touchesCancelled(t);
    setHighlighted(false);
}

} // namespace payment
