#pragma once

#include "platform/ui/Font.h"
#include "platform/ui/View.h"

#include <functional>
#include <string>
#include <vector>

namespace platform::ui {

// One turning column of a picker: its texts stacked, the chosen one in the middle band. A drag
// turns it row by row with the finger, a click on a row above or below brings that row to the
// middle, and the scroll wheel turns it one row per rowHeight points of scrolling. The owner
// hears each choice the person makes (not those it sets itself).
class PickerColumn : public View {
public:
    static constexpr double rowHeight = 40;
    // How far a finger moves before a press becomes a drag.
    static constexpr double dragThreshold = 6;

    PickerColumn();

    const std::vector<std::string>& items() const { return items_; }
    void setItems(std::vector<std::string> items);
    size_t selectedIndex() const { return selected_; }
    void setSelectedIndex(size_t index);
    void setOnChoose(std::function<void(size_t)> handler) { onChoose_ = std::move(handler); }
    void setTextAlignment(TextAlignment a);

    void touchesBegan(const Touch& t) override;
    void touchesMoved(const Touch& t) override;
    void touchesEnded(const Touch& t) override;
    void touchesCancelled(const Touch& t) override;
    bool scrollBy(Point delta) override;
    void draw(GraphicsContext& ctx, const Rect& rect) override;
    // The band across a picker's columns that marks the chosen rows.
    static void drawSelectionBand(GraphicsContext& ctx, const Rect& pickerBounds);

private:
    // Moves the choice to `index` (clamped); true when it changed.
    bool moveTo(long index);
    void choose(long index);

    std::vector<std::string> items_;
    size_t selected_ = 0;
    TextAlignment alignment_ = TextAlignment::Center;
    std::function<void(size_t)> onChoose_;
    Point touchStart_;
    size_t indexAtTouch_ = 0;
    bool touching_ = false;
    bool dragging_ = false;
    double wheelRest_ = 0;
};

} // namespace platform::ui
