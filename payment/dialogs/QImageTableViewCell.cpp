/*
 * Lays out a picture row: the picture with its spinner on the left, title and subtitle beside it,
 * and a status image with a text pill near the bottom. prepareForElement() fills in what belongs
 * to the element, such as texts, fonts, colours and picture. The status views, the spinner and the
 * picture's alpha are painted by the element afterwards through the cell's accessors. That
 * painting asks for a new layout, because the pill's width depends on its text.
 */
#include "payment/dialogs/QImageTableViewCell.h"

#include "payment/dialogs/KLVDialogController.h"
#include "payment/dialogs/QImageElement.h"
#include "payment/forms/QAppearance.h"

#include <cmath>

namespace payment {

namespace ui = platform::ui;

namespace {

constexpr double kMargin = 10;
constexpr double kPictureSide = QImageElement::kRowHeight - 2 * kMargin;
constexpr double kStatusHeight = 24;

} // namespace

QImageTableViewCell::QImageTableViewCell(std::string reuseIdentifier)
    : QEntryTableViewCell(std::move(reuseIdentifier)), display_(ui::make<ui::ImageView>()),
      statusImage_(ui::make<ui::ImageView>()), statusLabel_(ui::make<ui::Label>()),
      spinner_(ui::make<ui::ActivityIndicator>(ui::ActivityIndicatorStyle::Gray)),
      title_(ui::make<ui::Label>()), subtitle_(ui::make<ui::Label>()) {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    display_->setContentMode(ui::ContentMode::ScaleAspectFit);
    statusImage_->setContentMode(ui::ContentMode::ScaleAspectFit);
    statusLabel_->setTextAlignment(ui::TextAlignment::Center);
    statusLabel_->setBackgroundColor(ui::Color::white(0.92));
    // Needed for the rounded ends: the corner radius set in layoutSubviews() would not clip the
    // label's content without it.
    statusLabel_->setClipsToBounds(true);
    statusLabel_->setFont(ui::Font::system(13));
    subtitle_->setNumberOfLines(0);
    title_->setNumberOfLines(2);
    // The spinner comes after the picture so that it is drawn on top of it.
    for (const auto& view : std::initializer_list<ui::View::Ptr>{
             display_, title_, subtitle_, statusImage_, statusLabel_, spinner_}) {
        contentView().addSubview(view);
    }
}

void QImageTableViewCell::prepareForElement(const std::shared_ptr<QImageElement>& element,
                                            ui::TableView* table, QDialogController* controller) {
    // The base class goes first, so that the hiding and clearing below has the last word over what
    // it sets up.
    QEntryTableViewCell::prepareForElement(element, table, controller);
    // The entry row's own title and text field have no place in the picture row.
    QEntryTableViewCell::titleLabel().setHidden(true);
    textField().setHidden(true);
    display_->setImage(element->placeholderImage());
    display_->setBackgroundColor(ui::Color::clear());
    statusImage_->setBackgroundColor(ui::Color::clear());
    if (textLabel()) {
        textLabel()->setText("");
    }
    if (detailTextLabel()) {
        detailTextLabel()->setText("");
    }
    // The cast gives null for no controller or one of another kind; the row then takes the default
    // appearance.
    auto* dialog = dynamic_cast<KLVDialogController*>(controller);
    KLVDialogAppearance appearance = dialog ? dialog->appearance() : KLVDialogAppearance();
    ui::Font labelFont = QAppearance::defaultAppearance().labelFont;
    // A missing title or subtitle is written as empty text, since a reused cell would otherwise
    // still show the one of its last row.
    title_->setText(element->title().value_or(""));
    title_->setFont(labelFont);
    title_->setTextColor(appearance.sectionTitleColor);
    title_->setShadowColor(ui::Color::white(1));
    title_->setShadowOffset({0, 1});
    subtitle_->setText(element->subtitle().value_or(""));
    subtitle_->setFont(labelFont.withSize(labelFont.size() - 2));
    subtitle_->setTextColor(appearance.tableSubtitleColor);
    display_->setImage(element->pickedImage() ? element->pickedImage()
                                              : element->placeholderImage());
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setNeedsLayout();
}

void QImageTableViewCell::layoutSubviews() {
    QEntryTableViewCell::layoutSubviews();
    const ui::Rect area = contentView().bounds();
    display_->setFrame({kMargin, kMargin, kPictureSide, kPictureSide});
    spinner_->setFrame({0, 0, 20, 20});
    spinner_->setCenter(display_->center());
    // With the picture at 10 and 170 wide, the texts begin at 190; a content width of 320 leaves
    // them 120. A cell too narrow for any text gives 0 instead of a negative width.
    double left = display_->frame().maxX() + kMargin;
    double width = std::max(0.0, area.width() - left - kMargin);
    double titleHeight = title_->sizeThatFits({width, 0}).height;
    // The title's frame has to be set before the subtitle's, which hangs 4 points below it and so
    // moves down when the title takes two lines.
    title_->setFrame({left, kMargin + 5, width, titleHeight});
    double subtitleHeight = subtitle_->sizeThatFits({width, 0}).height;
    subtitle_->setFrame({left, title_->frame().maxY() + 4, width, subtitleHeight});
    // Measured from the bottom, so the status does not move with the texts above: in a content
    // height of 190 it starts at 151.
    double statusTop = area.height() - kMargin - kStatusHeight - 5;
    statusImage_->setFrame({left, statusTop, kStatusHeight, kStatusHeight});
    double labelLeft = left + kStatusHeight + 6;
    // The pill is its text plus 20, but ends at the right margin at the latest. At a content width
    // of 320 it starts at 220 and has 90 to fill: a text of 50 gives 70, and a text of 100 is held
    // to 90.
    double labelWidth =
        std::min(std::max(0.0, area.width() - labelLeft - kMargin),
                 statusLabel_->sizeThatFits({area.width(), kStatusHeight}).width + 2 * kMargin);
    statusLabel_->setFrame({labelLeft, statusTop, labelWidth, kStatusHeight});
    // Half the height, 12 for a height of 24, makes the ends half circles.
    statusLabel_->layer().setCornerRadius(std::round(statusLabel_->frame().height() / 2));
}

} // namespace payment
