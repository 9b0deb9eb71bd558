#pragma once

#include "payment/NRVUIElements/NRVGridCellView.h"
#include "payment/NRVUIElements/NRVScrollDelegateRelay.h"
#include "platform/ui/Font.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollView.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace payment {

// What the grid and the column strip share: the loaded cells by position, reuse pools by
// identifier, a tap and a long press (waiting for the tap to fail) reported by cell, and a
// scroll delegate held weakly.
class NRVCellScrollView : public platform::ui::ScrollView,
                          public platform::ui::GestureRecognizerDelegate {
public:
    explicit NRVCellScrollView(const platform::ui::Rect& frame);
    ~NRVCellScrollView() override;

    std::shared_ptr<NRVGridCellView> dequeueReusableCellWithIdentifier(const std::string& id);
    NRVGridCellView* cellAtIndexPath(platform::ui::IndexPath path) const;
    std::vector<NRVGridCellView*> visibleCells() const;
    // The loaded cell under `p` (content coordinates), if any.
    std::optional<platform::ui::IndexPath> indexPathAtPoint(platform::ui::Point p) const;
    platform::ui::GestureRecognizer& singleTapGestureRecognizer() { return *tap_; }
    platform::ui::GestureRecognizer& longPressGestureRecognizer() { return *longPress_; }
    double labelHeight() const { return labelHeight_; }

protected:
    void setScrollDelegate(std::weak_ptr<platform::ui::ScrollViewDelegate> d) {
        relay_.setTarget(std::move(d));
    }
    // The height of a one-line label in `font` ("pÜ" plus 8 points), 0 without a font.
    static double labelHeightFor(const std::optional<platform::ui::Font>& font);
    // Puts a cell that left the view into its identifier's pool.
    void pool(const std::shared_ptr<NRVGridCellView>& cell);

    virtual void didTapCell(platform::ui::IndexPath path) = 0;
    virtual void didLongPressCell(platform::ui::IndexPath path) = 0;
    // Which steps of a long press are reported.
    virtual bool reportsLongPress(platform::ui::GestureState state) const = 0;

    std::map<platform::ui::IndexPath, std::shared_ptr<NRVGridCellView>> visibleCells_;
    std::map<std::string, std::vector<std::shared_ptr<NRVGridCellView>>> queuedCells_;
    double labelHeight_ = 0;

private:
    NRVScrollDelegateRelay relay_;
    std::shared_ptr<platform::ui::GestureRecognizer> tap_;
    std::shared_ptr<platform::ui::GestureRecognizer> longPress_;
};

} // namespace payment
