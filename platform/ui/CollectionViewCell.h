#pragma once

#include "platform/ui/View.h"

#include <memory>
#include <string>

namespace platform::ui {

// One item of a collection view: subclasses put their views in the content view.
class CollectionViewCell : public View {
public:
    CollectionViewCell();

    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    View& contentView() { return *content_; }
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool h) { highlighted_ = h; }
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool s) { selected_ = s; }
    // Called before the collection view hands the cell out again.
    virtual void prepareForReuse() {}

    void layoutSubviews() override;

private:
    friend class CollectionView;

    std::string reuseIdentifier_;
    std::shared_ptr<View> content_;
    bool highlighted_ = false;
    bool selected_ = false;
};

} // namespace platform::ui
