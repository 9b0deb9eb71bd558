#pragma once

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>

namespace platform::ui {

class TableView;

enum class TableViewCellStyle { Default, Value1, Value2, Subtitle };
enum class TableViewCellAccessoryType {
    None,
    DisclosureIndicator,
    DetailDisclosureButton,
    Checkmark,
    DetailButton,
};
enum class TableViewCellSelectionStyle { None, Blue, Gray, Default };

// One row of a table: a text label, for most styles a detail label, an image and an accessory.
// Subtitle puts the detail under the text; value1 puts it right-aligned on the same line.
class TableViewCell : public View {
public:
    TableViewCell(TableViewCellStyle style, std::string reuseIdentifier);

    TableViewCellStyle style() const { return style_; }
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }

    View& contentView() { return *content_; }
    Label* textLabel() const { return text_.get(); }
    // Null for the default style, which has no detail line.
    Label* detailTextLabel() const { return detail_.get(); }
    ImageView& imageView() const { return *image_; }

    TableViewCellAccessoryType accessoryType() const { return accessory_; }
    void setAccessoryType(TableViewCellAccessoryType a);
    const View::Ptr& accessoryView() const { return accessoryView_; }
    void setAccessoryView(View::Ptr v);
    TableViewCellSelectionStyle selectionStyle() const { return selectionStyle_; }
    void setSelectionStyle(TableViewCellSelectionStyle s) { selectionStyle_ = s; }
    bool isSelected() const { return selected_; }
    void setSelected(bool s, bool animated = false);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool h);

    // Called before the table hands the cell out again.
    virtual void prepareForReuse();

    void layoutSubviews() override;
    void draw(GraphicsContext& ctx, const Rect& rect) override;
    void touchesBegan(const Touch& t) override;
    void touchesMoved(const Touch& t) override;
    void touchesEnded(const Touch& t) override;
    void touchesCancelled(const Touch& t) override;

private:
    TableView* table() const;
    void drawAccessory(GraphicsContext& ctx, const Rect& box);
    bool showsSelection() const;

    TableViewCellStyle style_;
    std::string reuseIdentifier_;
    std::shared_ptr<View> content_;
    std::shared_ptr<Label> text_;
    std::shared_ptr<Label> detail_;
    std::shared_ptr<ImageView> image_;
    std::shared_ptr<View> separator_;
    TableViewCellAccessoryType accessory_ = TableViewCellAccessoryType::None;
    View::Ptr accessoryView_;
    TableViewCellSelectionStyle selectionStyle_ = TableViewCellSelectionStyle::Default;
    bool selected_ = false;
    bool highlighted_ = false;
};

} // namespace platform::ui
