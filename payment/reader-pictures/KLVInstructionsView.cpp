/*
 * Builds a help screen of a title block, four picture-and-text steps and a bottom button, with a
 * ready-made version for the microphone settings. The constructor creates the subviews,
 * layoutSubviews places them by fixed sizes, and the static makers return a view that is already
 * laid out. That order matters, because the app icon for step four is chosen by the laid-out width
 * of its picture view. Texts and pictures come from the shared resources, the app's name and icon
 * files from KLVAppInformation.
 */
#include "payment/reader-pictures/KLVInstructionsView.h"

#include "payment/NRVUIElements/KLVSharedResources.h"
#include "payment/NRVUIElements/KelvoFont.h"
#include "payment/reader-pictures/KLVAppInformation.h"
#include "payment/webservice/KLVCheckoutTexts.h"
#include "platform/ui/MainScreen.h"

#include <cmath>
#include <limits>

namespace payment {

using platform::ui::Label;
using platform::ui::Rect;

namespace {

constexpr double margin = 20;
constexpr double titlePictureSize = 60;
constexpr double stepPictureSize = 29;
constexpr double rowHeight = 44;
constexpr double buttonHeight = 44;

std::shared_ptr<Label> newLabel(double size, bool bold, int lines) {
    auto label = platform::ui::make<Label>();
    label->setFont(bold ? KelvoFont::kelvoBoldFontOfSize(size) : KelvoFont::kelvoFontOfSize(size));
    label->setNumberOfLines(lines);
    return label;
}

} // namespace

KLVInstructionsView::KLVInstructionsView() {
    imageViewTitle_ = platform::ui::make<platform::ui::ImageView>();
    imageViewTitle_->setContentMode(platform::ui::ContentMode::ScaleAspectFit);
    labelTitle_ = newLabel(20, true, 0);
    labelTitle_->setTextAlignment(platform::ui::TextAlignment::Center);
    labelDescription_ = newLabel(14, false, 0);
    labelDescription_->setTextAlignment(platform::ui::TextAlignment::Center);
    for (const auto& view :
         std::initializer_list<View::Ptr>{imageViewTitle_, labelTitle_, labelDescription_}) {
        addSubview(view);
    }
    for (int i = 0; i < 4; ++i) {
        imageViewInstructions_[i] = platform::ui::make<platform::ui::ImageView>();
        imageViewInstructions_[i]->setContentMode(platform::ui::ContentMode::ScaleAspectFit);
        labelInstructions_[i] = newLabel(15, false, 2);
        addSubview(imageViewInstructions_[i]);
        addSubview(labelInstructions_[i]);
    }
    buttonBottom_ = KLVButton::buttonWithStyle(0);
    addSubview(buttonBottom_);
    // Called by hand so that a view built in code gets its final button style, 5 in place of the 0
    // it was created with. Inside the constructor the call runs this class's version, even if a
    // subclass overrides it.
    awakeFromNib();
}

void KLVInstructionsView::awakeFromNib() {
    buttonBottom_->setStyle(5);
}

std::shared_ptr<Label> KLVInstructionsView::labelInstruction(int number) const {
    // Steps are numbered from 1 here and from 0 in the arrays; a number outside 1 to 4 gives null,
    // which the caller has to check.
    return number >= 1 && number <= 4 ? labelInstructions_[number - 1] : nullptr;
}

std::shared_ptr<platform::ui::ImageView>
KLVInstructionsView::imageViewInstruction(int number) const {
    return number >= 1 && number <= 4 ? imageViewInstructions_[number - 1] : nullptr;
}

// Picture and title on top, the description below, then one row per step with its picture at
// the left; the button sits at the bottom.
void KLVInstructionsView::layoutSubviews() {
    const Rect& b = bounds();
    // Clamped at zero so that bounds narrower than the two margins don't give a negative width.
    double width = std::max(0.0, b.width() - 2 * margin);
    double y = margin;
    imageViewTitle_->setFrame(
        Rect((b.width() - titlePictureSize) / 2, y, titlePictureSize, titlePictureSize));
    y += titlePictureSize + 10;
    labelTitle_->setFrame(Rect(margin, y, width, 28));
    y += 28 + 6;
    labelDescription_->setFrame(Rect(margin, y, width, 54));
    y += 54 + 10;
    // In a 320 by 480 view the rows start at 188 and end at 364, and the 29-point picture sits 7.5
    // below the top of its 44-point row. The text starts at x 61 and is 239 wide.
    for (int i = 0; i < 4; ++i) {
        double top = y + rowHeight * i;
        imageViewInstructions_[i]->setFrame(Rect(margin, top + (rowHeight - stepPictureSize) / 2,
                                                 stepPictureSize, stepPictureSize));
        double textX = margin + stepPictureSize + 12;
        labelInstructions_[i]->setFrame(
            Rect(textX, top, std::max(0.0, b.maxX() - margin - textX), rowHeight));
    }
    // Placed from the bottom edge, independent of the rows: at height 480 its top is at 416. The
    // rows and the button together need a height of at least 428 to stay apart.
    buttonBottom_->setFrame(Rect(margin, b.height() - margin - buttonHeight, width, buttonHeight));
}

std::shared_ptr<KLVInstructionsView> KLVInstructionsView::instructionsView() {
    auto view = platform::ui::make<KLVInstructionsView>();
    view->setFrame(Rect(0, 0, 320, 480));
    // Lays the view out right away, so that the subviews have real bounds before a caller reads
    // them.
    view->layoutIfNeeded();
    return view;
}

// Picks the icon file whose width, divided by the screen scale, is nearest to the fourth step's
// picture view. With a view width of 29 and a scale of 2, a 58-wide icon differs by 0 and a
// 120-wide one by 31, so the first wins. The result is null when no names are listed or none of
// them loads.
platform::ui::Image::Ptr KLVInstructionsView::appIconForInstructions() const {
    auto names = KLVAppInformation::main().iconFiles();
    if (!names) {
        return nullptr;
    }
    double target = imageViewInstructions_[3]->bounds().width();
    double scale = platform::ui::mainScreen().scale;
    platform::ui::Image::Ptr best;
    double bestDifference = std::numeric_limits<double>::infinity();
    for (const auto& name : *names) {
        auto image = kelvoSharedImageNamed(name, &platform::Bundle::mainBundle());
        if (!image) {
            continue;
        }
        double difference = std::fabs(target - image->size().width / scale);
        // The strict comparison keeps the earlier file when two are equally near, and the infinite
        // start value lets the first image that loads be taken.
        if (difference < bestDifference) {
            bestDifference = difference;
            best = image;
        }
    }
    return best;
}

std::shared_ptr<KLVInstructionsView> KLVInstructionsView::instructionsViewForMicrophoneSettings() {
    auto view = instructionsView();
    view->imageViewTitle_->setImage(kelvoSharedImageNamed("payment-warning"));
    const char* pictures[3] = {"MicSettingsHelp-Settings", "MicSettingsHelp-Privacy",
                               "MicSettingsHelp-Microphone"};
    for (int i = 0; i < 3; ++i) {
        view->imageViewInstructions_[i]->setImage(kelvoSharedImageNamed(pictures[i]));
        // The keys end in 1 to 3 while the arrays count from 0. Step four is filled in separately
        // below, since it shows the app's own icon and name.
        view->labelInstructions_[i]->setText(
            KLVSharedLocalizedString("MicroPhoneSettingsStep" + std::to_string(i + 1)));
    }
    auto& icon = view->imageViewInstructions_[3];
    icon->setImage(view->appIconForInstructions());
    icon->layer().setCornerRadius(7);
    // The rounded corners cut the picture itself only when the view clips to its bounds.
    icon->setClipsToBounds(true);
    view->labelTitle_->setText(KLVSharedLocalizedString(std::string("MicroPhoneSettingsTitle")));
    view->labelDescription_->setText(
        KLVSharedLocalizedString(std::string("MicroPhoneSettingsDescription")));
    auto step4 = KLVSharedLocalizedString(std::string("MicroPhoneSettingsStep4Format"));
    // The name is put in only if the text has a placeholder; a text without one is shown as it
    // stands. A missing display name becomes an empty string.
    if (step4.find("%@") != std::string::npos) {
        step4 = formatWithArgument(step4, KLVAppInformation::main().displayName().value_or(""));
    }
    view->labelInstructions_[3]->setText(step4);
    view->buttonBottom_->setTitle(platform::Bundle::mainBundle().localizedString("Okay"));
    return view;
}

} // namespace payment
