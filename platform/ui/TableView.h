#pragma once

#include "platform/ui/IndexPath.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewHeaderFooterView.h"
#include "platform/ui/View.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::ui {

class TableView;

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual long numberOfSectionsInTableView(TableView&) { return 1; }
    virtual long tableViewNumberOfRowsInSection(TableView& table, long section) = 0;
    virtual std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView& table,
                                                                          IndexPath path) = 0;
    virtual std::optional<std::string> tableViewTitleForHeaderInSection(TableView&, long) {
        return std::nullopt;
    }
    virtual std::optional<std::string> tableViewTitleForFooterInSection(TableView&, long) {
        return std::nullopt;
    }
};

class TableViewDelegate {
public:
    virtual ~TableViewDelegate() = default;
    virtual void tableViewDidSelectRowAtIndexPath(TableView&, IndexPath) {}
    virtual void tableViewDidDeselectRowAtIndexPath(TableView&, IndexPath) {}
    // A negative height means the table's rowHeight.
    virtual double tableViewHeightForRowAtIndexPath(TableView&, IndexPath) { return -1; }
    // Null: the standard footer showing the section's footer title, if any.
    virtual View::Ptr tableViewViewForFooterInSection(TableView&, long) { return nullptr; }
    // A negative height means the standard one: the footer title's wrapped height, or 0.
    virtual double tableViewHeightForFooterInSection(TableView&, long) { return -1; }
    virtual void tableViewWillDisplayHeaderView(TableView&, View&, long) {}
    virtual void tableViewWillDisplayFooterView(TableView&, View&, long) {}
};

enum class TableViewStyle { Plain, Grouped };

// A vertical list of rows in sections. Only rows in the visible part have cells; cells that
// leave it go to a reuse pool that dequeueReusableCell draws from. Dragging scrolls.
class TableView : public View {
public:
    explicit TableView(TableViewStyle style = TableViewStyle::Plain);
    TableView(const Rect& frame, TableViewStyle style);

    TableViewStyle style() const { return style_; }
    void setDataSource(std::weak_ptr<TableViewDataSource> ds);
    void setDelegate(std::weak_ptr<TableViewDelegate> d) { delegate_ = std::move(d); }
    double rowHeight() const { return rowHeight_; }
    void setRowHeight(double h);
    double sectionHeaderHeight() const { return headerHeight_; }
    void setSectionHeaderHeight(double h);
    bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool a) { allowsSelection_ = a; }

    void registerCell(const std::string& identifier,
                      std::function<std::shared_ptr<TableViewCell>()> factory);
    // A cell put aside by an earlier reload or scroll, else a registered factory's, else null.
    std::shared_ptr<TableViewCell> dequeueReusableCell(const std::string& identifier);

    void reloadData();
    long numberOfSections() const { return static_cast<long>(rowsPerSection_.size()); }
    long numberOfRowsInSection(long section) const;
    // The cell of a visible row, else null.
    TableViewCell* cellForRowAtIndexPath(IndexPath path) const;
    std::optional<IndexPath> indexPathForCell(const TableViewCell& cell) const;
    std::vector<TableViewCell*> visibleCells() const;
    Rect rectForRowAtIndexPath(IndexPath path) const;
    Label* headerLabelForSection(long section) const;

    void selectRowAtIndexPath(std::optional<IndexPath> path, bool animated);
    void deselectRowAtIndexPath(IndexPath path, bool animated);
    std::optional<IndexPath> indexPathForSelectedRow() const { return selected_; }

    Point contentOffset() const { return bounds().origin; }
    // Limited to the content and its insets, except that a drag may pull past the top; the
    // release brings it back.
    void setContentOffset(Point p);
    // Room around the content: the offset at rest at the top is minus the top inset.
    const EdgeInsets& contentInset() const { return contentInset_; }
    virtual void setContentInset(const EdgeInsets& insets);
    Size contentSize() const;
    void scrollToRowAtIndexPath(IndexPath path);
    bool scrollBy(Point delta) override;

    void layoutSubviews() override;
    void draw(GraphicsContext& ctx, const Rect& rect) override;
    void touchesBegan(const Touch& t) override;
    void touchesMoved(const Touch& t) override;
    void touchesEnded(const Touch& t) override;

    // A cell reports a tap on itself.
    void cellTapped(TableViewCell& cell);
    bool isDragging() const { return dragging_; }

    // Views above the first section and below the last; their frame height is kept.
    const View::Ptr& tableHeaderView() const { return tableHeaderView_; }
    void setTableHeaderView(View::Ptr view);
    const View::Ptr& tableFooterView() const { return tableFooterView_; }
    void setTableFooterView(View::Ptr view);
    // The footer shown under a section, null when it has none.
    View* footerViewForSection(long section) const;
    // A header or footer view put aside by an earlier reload, else null.
    std::shared_ptr<TableViewHeaderFooterView>
    dequeueReusableHeaderFooterView(const std::string& identifier);
    // Asks the data source again for the cells of those rows (the visible ones).
    void reloadRowsAtIndexPaths(const std::vector<IndexPath>& paths);
    // Asks the delegate for the row heights again and moves the rows to them, keeping the
    // cells on screen (an empty batch of updates).
    void updateRowHeights();

private:
    struct Row {
        IndexPath path;
        Rect rect;
    };
    void computeRows();
    void recycle(const IndexPath& path);
    void makeHeaders();
    void makeFooters();
    double footerHeight(long section);
    void placeEndViews();

    TableViewStyle style_;
    std::weak_ptr<TableViewDataSource> dataSource_;
    std::weak_ptr<TableViewDelegate> delegate_;
    double rowHeight_ = 44;
    double headerHeight_ = 28;
    bool allowsSelection_ = true;
    bool loaded_ = false;
    std::vector<long> rowsPerSection_;
    std::vector<Row> rows_;
    std::vector<std::pair<long, Rect>> headers_;
    std::vector<std::shared_ptr<TableViewHeaderFooterView>> headerViews_;
    std::map<IndexPath, std::shared_ptr<TableViewCell>> visible_;
    std::map<std::string, std::vector<std::shared_ptr<TableViewCell>>> pool_;
    std::map<std::string, std::function<std::shared_ptr<TableViewCell>()>> factories_;
    std::optional<IndexPath> selected_;
    std::optional<Point> dragStart_;
    Point offsetAtDragStart_;
    bool dragging_ = false;
    View::Ptr tableHeaderView_;
    View::Ptr tableFooterView_;
    std::vector<std::pair<long, Rect>> footers_;
    std::vector<View::Ptr> footerViews_;
    std::map<std::string, std::vector<std::shared_ptr<TableViewHeaderFooterView>>> endViewPool_;
    double rowsEnd_ = 0;
    double rowsWidth_ = -1;
    EdgeInsets contentInset_;
};

} // namespace platform::ui
