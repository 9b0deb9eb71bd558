#pragma once

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/TableView.h"

#include <string>

namespace payment {

// A table that can carry a wrapped text as its header or footer and keeps that text's height
// right whenever its frame changes.
class ZUDTableView : public platform::ui::TableView {
public:
    // Marks the label of a header or footer this table built.
    static constexpr int endLabelTag = 312434325;

    explicit ZUDTableView(const platform::ui::Rect& frame,
                          platform::ui::TableViewStyle style = platform::ui::TableViewStyle::Plain);

    const platform::ui::EdgeInsets& insetForEndLabels() const { return insetForEndLabels_; }
    // Stores only; the next frame change uses it.
    void setInsetForEndLabels(const platform::ui::EdgeInsets& insets) {
        insetForEndLabels_ = insets;
    }

    platform::ui::View::Ptr setHeaderWithText(const std::string& text,
                                              const platform::ui::Font& font,
                                              const platform::ui::Color& color,
                                              platform::ui::TextAlignment alignment);
    platform::ui::View::Ptr setFooterWithText(const std::string& text,
                                              const platform::ui::Font& font,
                                              const platform::ui::Color& color,
                                              platform::ui::TextAlignment alignment);
    platform::ui::View::Ptr wrappedLabelViewWithText(const std::string& text,
                                                     const platform::ui::Font& font,
                                                     const platform::ui::Color& color,
                                                     platform::ui::TextAlignment alignment);

    void setFrame(const platform::ui::Rect& frame) override;
    // Fits the view's height to its tagged label at the view's width; other views are left
    // alone.
    void adjustBoundOfEndContainerView(platform::ui::View* view);

private:
    platform::ui::View::Ptr sizedLabelView(const std::string& text, const platform::ui::Font& font,
                                           const platform::ui::Color& color,
                                           platform::ui::TextAlignment alignment);

    platform::ui::EdgeInsets insetForEndLabels_{10, 10, 10, 10};
};

// Our tables lay cells out over their full width already: there is no readable-width margin to
// switch off. Kept so that screens read as they are specified.
void disableReadableContentMargins_zud(platform::ui::TableView& table);

} // namespace payment
