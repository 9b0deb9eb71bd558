#pragma once

#include "payment/dialogs/QImageElementDelegate.h"
#include "payment/forms/QEntryElement.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImagePicker.h"
#include "platform/ui/PopoverController.h"

#include <memory>
#include <optional>
#include <string>

namespace payment {

class QImageSourceViewController;
class QImageTableViewCell;

// A 190 pt row that takes a photograph or a picture from the library, shows it and hands it to
// its delegate, which uploads it and reports back through the status. Its form value is the
// text the upload answered; it is valid once an upload has finished (or when optional).
// A phone offers the sources in a sheet; a tablet in a popover at the row's picture, which stays
// while the picker is up and is kept for the next pick until a touch outside it closes it.
class QImageElement : public QEntryElement, public platform::ui::PopoverControllerDelegate {
public:
    static constexpr double kRowHeight = 190;
    static constexpr double kUploadingAlpha = 0.1;

    // What the element shows and holds, so that a pick can be taken back.
    struct State {
        platform::ui::Image::Ptr pickedImage;
        bool didFinishUpload = false;
        std::optional<std::string> textValue;
        platform::ui::Image::Ptr statusImage;
        bool statusSpinning = false;
        std::optional<std::string> statusText;
        bool statusShown = false;
    };

    QImageElement() { setHeight(kRowHeight); }
    QImageElement(std::optional<std::string> title, platform::ui::Image::Ptr placeholderImage,
                  std::weak_ptr<QImageElementDelegate> delegate);
    // Lets the form builder make these elements for picture fields.
    static void install();

    std::string className() const override { return "QImageElement"; }

    const std::optional<std::string>& subtitle() const { return subtitle_; }
    void setSubtitle(std::optional<std::string> s) { subtitle_ = std::move(s); }
    const platform::ui::Image::Ptr& placeholderImage() const { return placeholder_; }
    void setPlaceholderImage(platform::ui::Image::Ptr image) { placeholder_ = std::move(image); }
    const platform::ui::Image::Ptr& pickedImage() const { return state_.pickedImage; }
    void setPickedImage(platform::ui::Image::Ptr image);
    bool didFinishUpload() const { return state_.didFinishUpload; }
    void setDidFinishUpload(bool finished);
    void setStatusImage(platform::ui::Image::Ptr image, bool withActivityIndicator,
                        std::optional<std::string> statusText);
    // The value the upload answered, kept in the element's text value.
    void setUploadedText(std::optional<std::string> text);

    std::shared_ptr<QImageElementDelegate> imageElementDelegate() const { return delegate_.lock(); }
    void setImageElementDelegate(std::weak_ptr<QImageElementDelegate> d) {
        delegate_ = std::move(d);
    }
    std::shared_ptr<QImageTableViewCell> cell() const { return cell_.lock(); }
    platform::ui::ImagePickerSourceType sourceType() const { return sourceType_; }

    const State& state() const { return state_; }
    // What the element held before its latest pick; restore() puts it back.
    const State& stateBeforeLatestPick() const { return beforePick_; }
    void restore(const State& state);
    // Counts the picks handed to the delegate, so that answers to older picks can be told apart.
    unsigned long pickNumber() const { return pickNumber_; }

    bool isValidInputDuringEntry(bool duringEntry, bool ignoreOptional) const override;
    std::shared_ptr<platform::ui::TableViewCell>
    getCellForTableView(platform::ui::TableView& table, QDialogController* controller) override;
    void selected(platform::ui::TableView& table, QDialogController* controller,
                  platform::ui::IndexPath path) override;

    // Offers library and camera, or goes straight to the library without a camera.
    void presentImagePicker(QDialogController* controller);
    void internalPresentImagePicker();
    void imagePickerDidFinishPicking(const platform::ui::Image::Ptr& image);
    void imagePickerDidCancel() {}
    void dismissImagePickerController();
    // The tablet's popover, from the first pick until a touch outside it closes it.
    const std::shared_ptr<platform::ui::PopoverController>& popoverController() const {
        return popover_;
    }
    void popoverControllerDidDismissPopover(platform::ui::PopoverController&) override;

private:
    void showState();
    bool onTablet() const;
    void offerSourcesInSheet(QDialogController& controller);
    void offerSourcesInPopover(bool camera);
    void makeSourcesPopover(bool camera);

    std::optional<std::string> subtitle_;
    platform::ui::Image::Ptr placeholder_;
    State state_;
    State beforePick_;
    unsigned long pickNumber_ = 0;
    std::weak_ptr<QImageElementDelegate> delegate_;
    std::weak_ptr<QImageTableViewCell> cell_;
    std::weak_ptr<platform::ui::ViewController> controller_;
    platform::ui::ImagePickerSourceType sourceType_ =
        platform::ui::ImagePickerSourceType::PhotoLibrary;
    bool picking_ = false;
    std::shared_ptr<platform::ui::PopoverController> popover_;
    std::shared_ptr<QImageSourceViewController> sources_;
};

} // namespace payment
