/*
 * Moves the picture to the left edge after the base class has laid out the row, then stretches
 * both texts up to 10 points from the right edge.
 */
#include "payment/reader-setup/container/ZUDSettingReaderManualSelectCell.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace payment {

namespace ui = platform::ui;

ZUDSettingReaderManualSelectCell::ZUDSettingReaderManualSelectCell()
    : TableViewCell(ui::TableViewCellStyle::Subtitle, kReuseIdentifier) {}

void ZUDSettingReaderManualSelectCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    auto& image = imageView();
    ui::Rect imageFrame = image.frame();
    imageFrame.origin.x = 0;
    image.setFrame(imageFrame);
    // A visible picture 40 wide starts the texts at 50; with none, they start at 10.
    const double left = image.image() && !image.isHidden() ? imageFrame.maxX() + 10 : 10;
    for (ui::Label* label : {textLabel(), detailTextLabel()}) {
        if (!label || !label->superview()) {
            continue;
        }
        ui::Rect frame = label->frame();
        const double right = label->superview()->bounds().size.width - 10;
        frame.origin.x = left;
        // A very narrow row gives width 0, not a negative one.
        frame.size.width = std::max(0.0, right - left);
        label->setFrame(frame);
    }
}

} // namespace payment
