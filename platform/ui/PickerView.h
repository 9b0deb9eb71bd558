#pragma once

#include "platform/ui/PickerColumn.h"
#include "platform/ui/View.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace platform::ui {

class PickerView;

// How many turning columns (components) a picker has and how many rows each.
class PickerViewDataSource {
public:
    virtual ~PickerViewDataSource() = default;
    virtual size_t numberOfComponentsInPickerView(PickerView& picker) = 0;
    virtual size_t pickerViewNumberOfRowsInComponent(PickerView& picker, size_t component) = 0;
};

// What each row says, how wide each column is, and the rows the person chooses.
class PickerViewDelegate {
public:
    virtual ~PickerViewDelegate() = default;
    virtual std::string pickerViewTitleForRow(PickerView&, size_t, size_t) { return {}; }
    // 0 shares the picker's width evenly among the columns.
    virtual double pickerViewWidthForComponent(PickerView&, size_t) { return 0; }
    virtual void pickerViewDidSelectRow(PickerView&, size_t, size_t) {}
};

// Turning columns side by side, asked for their rows and titles; usable as a text field's input
// view. Titles are asked afresh whenever the picker comes on screen or is reloaded, so titles
// that depend on the day stay current. Only choices the person makes reach the delegate.
class PickerView : public View {
public:
    static constexpr double preferredHeight = 216;
    // Room between two columns.
    static constexpr double columnGap = 8;

    PickerView();

    void setDataSource(std::weak_ptr<PickerViewDataSource> d) { dataSource_ = std::move(d); }
    void setDelegate(std::weak_ptr<PickerViewDelegate> d) { delegate_ = std::move(d); }
    bool showsSelectionIndicator() const { return showsIndicator_; }
    void setShowsSelectionIndicator(bool shows);

    void reloadAllComponents();
    size_t numberOfComponents() const { return columns_.size(); }
    // The column of a component, null past the last; tests reach its rows through it.
    PickerColumn* columnForComponent(size_t component) const;
    // -1 when there is no such component or it has no rows.
    long selectedRowInComponent(size_t component) const;
    // Moves the column without telling the delegate, as a program does.
    void selectRow(size_t row, size_t component);

    void didMoveToWindow() override;
    void layoutSubviews() override;
    void draw(GraphicsContext& ctx, const Rect& rect) override;
    Size sizeThatFits(Size available) const override;

private:
    void columnChose(size_t component, size_t row);

    std::weak_ptr<PickerViewDataSource> dataSource_;
    std::weak_ptr<PickerViewDelegate> delegate_;
    std::vector<std::shared_ptr<PickerColumn>> columns_;
    bool showsIndicator_ = false;
};

} // namespace platform::ui
