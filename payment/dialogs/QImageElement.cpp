/*
 * Runs a picture row from the tap to the upload's result. selected() leads to
 * presentImagePicker(), which goes by popover, sheet or straight to the library; each way ends in
 * internalPresentImagePicker(), whose answer stores the picture and tells the delegate. The
 * delegate reports back through the setters, which write state_, and those that change the look
 * call showState() to paint the cell. Picture, status and upload value live in state_, so cells
 * can come and go and a pick can be undone with restore(). picking_ keeps it to one picker at a
 * time.
 */
#include "payment/dialogs/QImageElement.h"

#include "payment/dialogs/QImageSourceViewController.h"
#include "payment/dialogs/QImageTableViewCell.h"
#include "payment/forms/KLVFormElementPlugins.h"
#include "payment/forms/QDialogController.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/MainScreen.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"

namespace payment {

namespace ui = platform::ui;

namespace {

constexpr const char* kGalleryTitleKey = "ZUDProductEditorImagePickerActionSheetGalleryButtonTitle";
constexpr const char* kCameraTitleKey = "ZUDProductEditorImagePickerActionSheetCameraButtonTitle";

std::string appString(const std::string& key) {
    return platform::Bundle::mainBundle().localizedString(key);
}

} // namespace

QImageElement::QImageElement(std::optional<std::string> title, ui::Image::Ptr placeholderImage,
                             std::weak_ptr<QImageElementDelegate> delegate)
    : QEntryElement(std::move(title), std::nullopt, std::nullopt),
      placeholder_(std::move(placeholderImage)), delegate_(std::move(delegate)) {
    setHeight(kRowHeight);
}

void QImageElement::install() {
    // Elements made here have no placeholder and no delegate: until setImageElementDelegate() is
    // called, a pick is shown in the row but handed to nobody.
    KLVFormElementPlugins::shared().uploadImageElement =
        [](const std::optional<std::string>& title,
           const std::optional<std::string>& subtitle) -> QElement::Ptr {
        auto element =
            std::make_shared<QImageElement>(title, nullptr, std::weak_ptr<QImageElementDelegate>());
        element->setSubtitle(subtitle);
        return element;
    };
}

void QImageElement::setPickedImage(ui::Image::Ptr image) {
    state_.pickedImage = std::move(image);
    showState();
}

void QImageElement::setDidFinishUpload(bool finished) {
    state_.didFinishUpload = finished;
    showState();
}

void QImageElement::setStatusImage(ui::Image::Ptr image, bool withActivityIndicator,
                                   std::optional<std::string> statusText) {
    state_.statusImage = std::move(image);
    state_.statusSpinning = withActivityIndicator;
    state_.statusText = std::move(statusText);
    // Stays set from the first status on; only restore() can bring back a state without one.
    state_.statusShown = true;
    showState();
}

void QImageElement::setUploadedText(std::optional<std::string> text) {
    state_.textValue = text;
    setTextValue(std::move(text));
}

void QImageElement::restore(const State& state) {
    state_ = state;
    // The form value is also held outside state_, through setTextValue(); assigning state_ alone
    // would leave the undone pick's value in the form.
    setTextValue(state.textValue);
    showState();
}

void QImageElement::showState() {
    // The cell is held weakly and is missing before the row is first shown or once the table has
    // dropped it. The state is kept all the same, and getCellForTableView() paints it later.
    auto shown = cell();
    if (!shown) {
        return;
    }
    shown->displayImageView().setImage(state_.pickedImage ? state_.pickedImage : placeholder_);
    // Only an upload in flight or a failed one leaves the picture faint.
    bool faint = state_.pickedImage && !state_.didFinishUpload;
    // A picked picture has an alpha of 0.1 until the upload finishes and 1 afterwards; the
    // placeholder has 1 whatever the upload flag says.
    shown->displayImageView().setAlpha(faint ? kUploadingAlpha : 1.0);
    shown->statusImageView().setImage(state_.statusImage);
    shown->statusImageView().setHidden(!state_.statusImage);
    shown->statusLabel().setText(state_.statusText.value_or(""));
    shown->statusLabel().setHidden(!state_.statusShown);
    auto& spinner = shown->activityIndicator();
    spinner.setHidden(!state_.statusSpinning);
    if (state_.statusSpinning) {
        spinner.startAnimating();
    } else {
        spinner.stopAnimating();
    }
    // The status pill is as wide as its text.
    shown->setNeedsLayout();
}

bool QImageElement::isValidInputDuringEntry(bool, bool ignoreOptional) const {
    // A finished upload passes in any case. Without one, an optional row passes while
    // ignoreOptional is false; when it is true the row counts as required and fails.
    return state_.didFinishUpload || (isOptional() && !ignoreOptional);
}

std::shared_ptr<ui::TableViewCell> QImageElement::getCellForTableView(ui::TableView& table,
                                                                      QDialogController* c) {
    controller_ = c ? c->weak_from_this() : std::weak_ptr<ui::ViewController>();
    auto made = std::dynamic_pointer_cast<QImageTableViewCell>(
        table.dequeueReusableCell(reuseIdentifier()));
    if (!made) {
        made = ui::make<QImageTableViewCell>(reuseIdentifier());
    }
    made->prepareForElement(std::static_pointer_cast<QImageElement>(shared_from_this()), &table, c);
    // showState() finds the cell through cell_, so this has to be set first. It paints after
    // prepareForElement(), which leaves status and alpha alone; without it a reused cell would
    // keep those of its last row.
    cell_ = made;
    showState();
    return made;
}

void QImageElement::selected(ui::TableView& table, QDialogController* controller,
                             ui::IndexPath path) {
    table.deselectRowAtIndexPath(path, true);
    presentImagePicker(controller);
}

void QImageElement::presentImagePicker(QDialogController* controller) {
    bool camera =
        ui::ImagePicker::shared()->isSourceTypeAvailable(ui::ImagePickerSourceType::Camera);
    if (!camera) {
        platform::log("Source not available, using default Library type.");
        // An earlier pick may have left the camera chosen here.
        sourceType_ = ui::ImagePickerSourceType::PhotoLibrary;
    }
    // The tablet is tested first because its popover is shown with or without a camera. On a phone
    // the sheet needs a controller to present it: with a camera but no controller, nothing
    // happens.
    if (onTablet()) {
        offerSourcesInPopover(camera);
    } else if (!camera) {
        internalPresentImagePicker();
    } else if (controller) {
        offerSourcesInSheet(*controller);
    }
}

bool QImageElement::onTablet() const {
    auto shown = cell();
    // The window that shows the row decides; the main screen stands in while the row has no cell
    // or no window.
    auto* window = shown ? shown->window() : nullptr;
    return (window ? window->profile().idiom : ui::mainScreen().idiom) == ui::Idiom::Pad;
}

void QImageElement::offerSourcesInSheet(QDialogController& controller) {
    std::weak_ptr<QImageElement> weak = std::static_pointer_cast<QImageElement>(shared_from_this());
    // Makes the handler for one source. It holds the element weakly, so an open sheet does not
    // keep a dropped row alive.
    auto choose = [weak](ui::ImagePickerSourceType source) {
        return [weak, source](ui::AlertAction&) {
            if (auto self = weak.lock()) {
                self->sourceType_ = source;
                self->internalPresentImagePicker();
            }
        };
    };
    auto sheet = ui::AlertController::alertControllerWithTitle(
        "", "", ui::AlertControllerStyle::ActionSheet);
    sheet->addAction(
        ui::AlertAction::actionWithTitle(appString(kGalleryTitleKey), ui::AlertActionStyle::Default,
                                         choose(ui::ImagePickerSourceType::PhotoLibrary)));
    sheet->addAction(ui::AlertAction::actionWithTitle(appString(kCameraTitleKey),
                                                      ui::AlertActionStyle::Default,
                                                      choose(ui::ImagePickerSourceType::Camera)));
    // Cancel needs no handler: picking_ is not set until a source is chosen, so there is nothing
    // to undo.
    sheet->addAction(
        ui::AlertAction::actionWithTitle(appString("Cancel"), ui::AlertActionStyle::Cancel));
    controller.present(sheet, true);
}

// Without a camera the library's row is chosen at once; the popover then only marks the pick.
// A popover kept from an earlier pick is shown again as it was.
void QImageElement::offerSourcesInPopover(bool camera) {
    // The test below looks at picking_ as well as at the popover, because a touch outside can
    // close the popover while its picker is still up; a new one would then offer sources that
    // internalPresentImagePicker() turns away.
    auto shown = cell();
    // A pick started before the row is on screen has nothing to point at.
    if (!shown || picking_ || (popover_ && popover_->isPopoverVisible())) {
        return;
    }
    if (!popover_) {
        makeSourcesPopover(camera);
    }
    auto& picture = shown->displayImageView();
    popover_->presentFromRect(picture.bounds(), picture, ui::PopoverArrowAny, true);
    if (!camera) {
        internalPresentImagePicker();
    }
}

void QImageElement::makeSourcesPopover(bool camera) {
    auto self = std::static_pointer_cast<QImageElement>(shared_from_this());
    std::vector<QImageSourceViewController::Choice> choices{
        {appString(kGalleryTitleKey), ui::ImagePickerSourceType::PhotoLibrary}};
    if (camera) {
        choices.push_back({appString(kCameraTitleKey), ui::ImagePickerSourceType::Camera});
    }
    // The element owns sources_, which owns this callback; a shared pointer in it would keep them
    // all alive for ever.
    std::weak_ptr<QImageElement> weak = self;
    sources_ = std::make_shared<QImageSourceViewController>(
        std::move(choices), [weak](ui::ImagePickerSourceType source) {
            if (auto element = weak.lock()) {
                element->sourceType_ = source;
                element->internalPresentImagePicker();
            }
        });
    popover_ = std::make_shared<ui::PopoverController>(sources_);
    popover_->setPopoverContentSize(sources_->contentSize());
    popover_->setDelegate(std::weak_ptr<ui::PopoverControllerDelegate>(self));
}

void QImageElement::internalPresentImagePicker() {
    // One chooser at a time: a second tap while one is open would start a second pick.
    if (picking_) {
        return;
    }
    // Cleared in the pick's answer and nowhere else, so further requests are turned away until
    // that answer comes.
    picking_ = true;
    if (sources_) {
        sources_->setPicking(true);
    }
    std::weak_ptr<QImageElement> weak = std::static_pointer_cast<QImageElement>(shared_from_this());
    ui::ImagePicker::shared()->pick(sourceType_, [weak](ui::Image::Ptr image) {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        self->picking_ = false;
        // No image is handled as a cancel, which leaves state_ as it was. Both outcomes go on to
        // the dismissal, which enables the source rows again.
        if (image) {
            self->imagePickerDidFinishPicking(image);
        } else {
            self->imagePickerDidCancel();
        }
        self->dismissImagePickerController();
    });
}

// The popover goes from the screen but is kept, with its sources, for the next pick; only a
// touch outside it lets them go.
void QImageElement::dismissImagePickerController() {
    if (popover_) {
        popover_->dismissPopover(true);
    }
    if (sources_) {
        sources_->setPicking(false);
    }
}

// Closed by a touch outside it: a picker still up answers all the same.
void QImageElement::popoverControllerDidDismissPopover(ui::PopoverController&) {
    // With both gone, a picker's late answer finds nothing to dismiss or enable, and the next pick
    // on a tablet builds a new pair.
    popover_.reset();
    sources_.reset();
}

void QImageElement::imagePickerDidFinishPicking(const ui::Image::Ptr& image) {
    // Taken before setPickedImage() writes state_; later it would hold the new picture and
    // restore() would undo nothing. One step is kept: after a first and a second pick it holds the
    // first.
    beforePick_ = state_;
    // Raised before the delegate is called, so that it can note the number of its own pick: an
    // upload begun at 1 that answers when the count is 2 belongs to a replaced picture.
    ++pickNumber_;
    setPickedImage(image);
    if (auto delegate = imageElementDelegate()) {
        delegate->imageElementDidPickImage(*this, state_.pickedImage);
    }
}

} // namespace payment
