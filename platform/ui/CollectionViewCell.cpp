/*
 * Gives the cell a content view and keeps it stretched over the cell's bounds.
 */
#include "platform/ui/CollectionViewCell.h"

namespace platform::ui {

CollectionViewCell::CollectionViewCell() : content_(make<View>()) {
    addSubview(content_);
}

void CollectionViewCell::layoutSubviews() {
    content_->setFrame({{0, 0}, bounds().size});
}

} // namespace platform::ui
