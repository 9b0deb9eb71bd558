#pragma once

#include "payment/NRVUIElements/NRVColumnPagingScrollView.h"
#include "payment/NRVUIElements/NRVMultipleScrollViewControllerDatasource.h"
#include "payment/NRVUIElements/NRVScrollViewTouchextensionView.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/TapGesture.h"
#include "platform/ui/ViewController.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

namespace payment {

// A vertical stack of horizontally paging rows that always show the same column: swiping one
// row moves every other row along in proportion to its own page width. A page control lies
// over the bottom of the last row; taps within 50 points of the left or right edge step every
// row one column. A base class: the data source (often the subclass itself) supplies the rows.
class NRVMultipleScrollViewController : public platform::ui::ViewController,
                                        public platform::ui::GestureRecognizerDelegate,
                                        public NRVColumnPagingScrollViewDelegate,
                                        public NRVColumnPagingScrollViewDataSource {
public:
    // Width of the edge zones that step the rows.
    static constexpr double edgeTapZone = 50;
    static constexpr double pageControlHeight = 25;

    NRVMultipleScrollViewController() = default;
    ~NRVMultipleScrollViewController() override;

    const platform::ui::View::Ptr& headerView() const { return headerView_; }
    void setHeaderView(platform::ui::View::Ptr header);
    std::shared_ptr<NRVMultipleScrollViewControllerDatasource> dataSource() const {
        return dataSource_.lock();
    }
    void setDataSource(std::weak_ptr<NRVMultipleScrollViewControllerDatasource> ds) {
        dataSource_ = std::move(ds);
    }
    std::shared_ptr<platform::ui::PageControl> pageControl() const { return pageControl_.lock(); }
    const std::vector<std::shared_ptr<NRVColumnPagingScrollView>>& scrollViews() const {
        return scrollViews_;
    }
    const std::vector<std::shared_ptr<NRVScrollViewTouchextensionView>>&
    scrollViewContainers() const {
        return scrollViewContainers_;
    }
    platform::ui::Rect lastLayoutedViewBounds() const { return lastLayoutedViewBounds_; }
    bool allowsScrollViewSynchronisation() const { return allowsSynchronisation_; }
    const std::shared_ptr<platform::ui::TapGesture>& tapGesture() const { return tap_; }

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    // One row's paging view, configured; subclasses may configure rows differently.
    virtual std::shared_ptr<NRVColumnPagingScrollView> newColumnPagingScrollView();
    void reloadData();
    void removeViews();
    virtual void reloadViews();
    std::shared_ptr<NRVColumnPagingScrollView> columnPagingScrollViewAtIndex(size_t index) const;
    std::optional<size_t> indexForColumnPagingScrollView(const NRVColumnPagingScrollView& v) const;
    void scrollToColumnAtIndex(size_t column, bool animated);
    std::vector<std::shared_ptr<NRVColumnPagingScrollView>>
    otherScrollViewsTo(const NRVColumnPagingScrollView& v) const;

    // The height hidden above and below the content by bars; subclasses may move the stack.
    virtual double topLayoutInset_NRV() const { return topLayoutGuideLength(); }
    virtual double bottomLayoutInset_NRV() const { return 0; }

    // Edge zones: the tap takes only touches near the left or right edge.
    bool shouldReceiveTouch(platform::ui::GestureRecognizer& r,
                            const platform::ui::Touch& touch) override;
    void singleTap(platform::ui::GestureRecognizer& r);

    // Placeholders for a subclass that serves its rows' columns itself: it must override both.
    size_t numberOfColumnsInColumPagingView(NRVColumnPagingScrollView& view) override;
    platform::ui::View::Ptr columnPagingView(NRVColumnPagingScrollView& view,
                                             size_t column) override;

    void columnPagingViewDidChangePageToIndex(NRVColumnPagingScrollView& view,
                                              size_t index) override;
    void columnPagingViewDidScroll(NRVColumnPagingScrollView& view) override;

private:
    platform::ui::View::Ptr headerView_;
    std::weak_ptr<NRVMultipleScrollViewControllerDatasource> dataSource_;
    std::weak_ptr<platform::ui::PageControl> pageControl_;
    std::vector<std::shared_ptr<NRVColumnPagingScrollView>> scrollViews_;
    std::vector<std::shared_ptr<NRVScrollViewTouchextensionView>> scrollViewContainers_;
    platform::ui::Rect lastLayoutedViewBounds_;
    bool allowsSynchronisation_ = false;
    std::shared_ptr<platform::ui::TapGesture> tap_;
};

} // namespace payment
