// Picture sources on a tablet in a real window: a tap on the picture row opens a popover that
// points at its picture, offers the sources, stays while the picker is up, leaves the screen
// with the picker's answer and is kept for the next pick until a touch outside it closes it.
// The phone's sheet is tested with the upload screen (UploadAndPollWindowTest).
#include "payment/dialogs/KLVImageUploadDialogController.h"
#include "payment/dialogs/QImageElement.h"
#include "payment/dialogs/QImageSourceViewController.h"
#include "payment/dialogs/QImageTableViewCell.h"
#include "payment/dialogs/tests/InjectedImagePicker.h"
#include "payment/dialogs/tests/SignupHarness.h"
#include "payment/dialogs/tests/UploadSteps.h"
#include "platform/host/testing/KitWindow.h"
#include "platform/ui/test/TestFonts.h"
#include "tools/backend-double/UploadRules.h"

#include <gtest/gtest.h>

namespace payment {
namespace {

namespace ui = platform::ui;
namespace signup = backenddouble::signup;
using nlohmann::json;
using namespace payment::test;
using std::chrono::milliseconds;
using Source = ui::ImagePickerSourceType;

// Drives a picture row in a one-row upload form on a 1024 by 768 window, from the tap through
// popover and picker to the row's final value. SetUp installs a shared picker that holds its
// answers, so a test can inspect the popover first and then end the pick with
// answerAndWaitForTheFade. tapPicture returns the popover the row holds at that moment, and
// comparing its address across taps tells a kept popover from a fresh one. The back-end double
// answers uploads under the prefix "cam-", against which the row's value is checked.
class ImageSourcePopoverWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ui::test::pinTestFonts(); }
    void SetUp() override {
        signupBackend().setRules(json::array({signup::storedUpload("cam-")}));
        // Cleared so that the check for a cancelled pick sees only uploads made by its own test.
        signupBackend().clearRequests();
        // The picker stays up until answer() is called, which leaves time to examine the popover
        // and its disabled buttons.
        picker->holdsAnswers = true;
        ui::ImagePicker::setShared(picker);
        kit.setRootViewController(presenter);
        kit.settle();
        nav = presentFlow(presenter, stepFrom(uploadStep(json::array({imageField("id_front")}))),
                          {webService.get(), nullptr});
        // The flow's presentation has to finish on the kit's clock before the row's cell is looked
        // up, as taps are aimed at that cell.
        kit.advance(milliseconds(500));
        kit.settle();
        auto dialog = std::dynamic_pointer_cast<KLVDialogController>(nav->topViewController());
        // A fatal failure in SetUp makes gtest skip the test body, so the tests use image and its
        // cell without checking them again.
        ASSERT_NE(dialog, nullptr);
        image =
            std::dynamic_pointer_cast<QImageElement>(dialog->root()->elementWithKey("id_front"));
        ASSERT_NE(image, nullptr);
        ASSERT_NE(image->cell(), nullptr);
    }
    void TearDown() override {
        // An upload can outlast the test body. Waiting here keeps it from finishing after the web
        // service is gone. TearDown also runs after a failed assertion.
        EXPECT_TRUE(kit.runUntil([] { return platform::HttpsClient::transfersInFlight() == 0; }));
        ui::ImagePicker::setShared(nullptr);
    }

    // Taps the row's picture and waits for the popover to have faded in.
    std::shared_ptr<ui::PopoverController> tapPicture() {
        EXPECT_TRUE(kit.clickAt(kit.centreOf(image->cell()->displayImageView())));
        EXPECT_TRUE(kit.runUntil([&] {
            // The row may have no popover yet right after the tap, so null is ruled out before the
            // visibility is asked.
            return image->popoverController() && image->popoverController()->isPopoverVisible();
        }));
        kit.advance(milliseconds(300));
        kit.settle();
        return image->popoverController();
    }
    QImageSourceViewController& sources(ui::PopoverController& popover) {
        // The cast is to a reference, so content of another type throws std::bad_cast and fails
        // the test instead of yielding null.
        return dynamic_cast<QImageSourceViewController&>(*popover.contentViewController());
    }
    // Lets the picker answer and waits until the popover has faded out.
    void answerAndWaitForTheFade(ui::PopoverController& popover) {
        picker->answer();
        EXPECT_TRUE(kit.runUntil([&] { return !popover.isPopoverVisible(); }));
        kit.advance(milliseconds(300));
        kit.settle();
        // The visible flag and the view's place in the window are separate conditions: the flag is
        // awaited above, and the view must have left the window once the fade's 300 ms have
        // passed.
        EXPECT_EQ(popover.popoverView().window(), nullptr) << "the popover stayed on screen";
        EXPECT_EQ(image->popoverController().get(), &popover) << "dropped after the pick";
    }

    // Declared first and so destroyed last: the window outlives the controllers held below. Its
    // size gives the Pad idiom that the popover needs.
    platform::hosttest::KitWindow kit{{1024, 768}};
    std::shared_ptr<ui::ViewController> presenter = std::make_shared<ui::ViewController>();
    std::shared_ptr<InjectedImagePicker> picker = std::make_shared<InjectedImagePicker>();
    // presentFlow gets only a raw pointer, so the fixture owns the service; declared before nav,
    // it is destroyed after the fixture lets go of nav.
    std::unique_ptr<NRVCashierWebService> webService = signupWebService();
    std::shared_ptr<KLVDialogNavigationController> nav;
    std::shared_ptr<QImageElement> image;
};

TEST_F(ImageSourcePopoverWindowTest, ThePopoverPointsAtThePictureAndStaysWhileThePickerIsUp) {
    ASSERT_EQ(kit.window().profile().idiom, ui::Idiom::Pad);
    // Two sources make the popover wait for a choice. Without a camera the library would be asked
    // at once, as the next test shows.
    picker->hasCamera = true;
    picker->pictures.push_back(testPicture(800, 600, {0.3, 0.7, 0.9, 1}));
    auto popover = tapPicture();
    ASSERT_NE(popover, nullptr);
    EXPECT_TRUE(popover->isPopoverVisible());
    EXPECT_EQ(nav->presentedViewController(), nullptr) << "a sheet as well as the popover";

    // The arrow's side of the box touches the picture.
    auto& picture = image->cell()->displayImageView();
    // Converting to nullptr gives window coordinates, which makes the picture's frame and the
    // popover's box comparable.
    ui::Rect anchor = picture.convert(picture.bounds(), nullptr);
    ui::Rect box = popover->popoverView().convert(popover->popoverView().bounds(), nullptr);
    // The side follows from the arrow: an arrow pointing up means the box lies below the picture,
    // so a picture from y 100 to 150 needs a box that starts at 150.
    switch (popover->popoverArrowDirection()) {
    case ui::PopoverArrowUp:
        EXPECT_DOUBLE_EQ(box.y(), anchor.maxY());
        break;
    case ui::PopoverArrowDown:
        EXPECT_DOUBLE_EQ(box.maxY(), anchor.y());
        break;
    case ui::PopoverArrowLeft:
        EXPECT_DOUBLE_EQ(box.x(), anchor.maxX());
        break;
    default:
        EXPECT_DOUBLE_EQ(box.maxX(), anchor.x());
        break;
    }

    auto* library = sources(*popover).buttonForSource(Source::PhotoLibrary);
    auto* camera = sources(*popover).buttonForSource(Source::Camera);
    ASSERT_TRUE(library && camera);
    EXPECT_EQ(library->currentTitle(), "Choose from library");
    EXPECT_EQ(camera->currentTitle(), "Take photo");
    ASSERT_TRUE(kit.click(*camera));
    EXPECT_EQ(picker->asked, std::vector<Source>{Source::Camera});
    ASSERT_TRUE(picker->isUp());
    // Far longer than the 300 ms allowed for a fade, so a popover that had begun to close would be
    // gone by now.
    kit.advance(std::chrono::seconds(2));
    kit.settle();
    EXPECT_TRUE(popover->isPopoverVisible()) << "gone while the picker is up";
    EXPECT_FALSE(camera->isEnabled());
    EXPECT_FALSE(library->isEnabled()) << "a second pick could start";

    answerAndWaitForTheFade(*popover);
    ASSERT_NE(image->pickedImage(), nullptr);
    // The picture is there as soon as the picker answers, but the value arrives only with the
    // upload's reply, hence the wait. It joins the rule's prefix, the row's key "id_front" and the
    // number 1.
    EXPECT_TRUE(kit.runUntil([&] { return image->textValue() == "cam-id_front-1"; }));
}

TEST_F(ImageSourcePopoverWindowTest, WithoutACameraTheLibraryIsChosenAtOnceAndACancelKeepsTheRow) {
    // Neither a camera nor a picture was given to the picker, so the library is the only source
    // and the held answer will be a cancel.
    auto popover = tapPicture();
    ASSERT_NE(popover, nullptr);
    // Asked by the tap on the row alone; no source button has been clicked.
    EXPECT_EQ(picker->asked, std::vector<Source>{Source::PhotoLibrary});
    EXPECT_EQ(sources(*popover).buttonForSource(Source::Camera), nullptr);
    auto* library = sources(*popover).buttonForSource(Source::PhotoLibrary);
    ASSERT_NE(library, nullptr);
    EXPECT_FALSE(library->isEnabled());
    EXPECT_TRUE(popover->isPopoverVisible());

    answerAndWaitForTheFade(*popover);
    EXPECT_EQ(image->pickedImage(), nullptr);
    // The row has no value at all, which is not the same as an empty string.
    EXPECT_EQ(image->textValue(), std::nullopt);
    EXPECT_TRUE(signup::uploadsSeen(signupBackend(), "cam-").empty()) << "a cancelled pick sent";
}

TEST_F(ImageSourcePopoverWindowTest, ThePopoverIsKeptForTheNextPickUntilATouchOutsideIt) {
    picker->hasCamera = true;
    picker->pictures.push_back(testPicture(800, 600, {0.3, 0.7, 0.9, 1}));
    auto first = tapPicture();
    ASSERT_NE(first, nullptr);
    // The address is kept to show later that the same source controller, and not just the same
    // popover, is used again.
    auto* offered = &sources(*first);
    ASSERT_TRUE(kit.click(*offered->buttonForSource(Source::PhotoLibrary)));
    answerAndWaitForTheFade(*first);

    auto again = tapPicture();
    EXPECT_EQ(again, first);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(&sources(*again), offered) << "the sources were made afresh";
    auto* camera = offered->buttonForSource(Source::Camera);
    ASSERT_NE(camera, nullptr);
    EXPECT_TRUE(camera->isEnabled()) << "the rows stayed disabled from the last pick";

    // The popover keeps a margin to the window's edges: its corner is outside it.
    ASSERT_TRUE(kit.clickAt({2, 2}));
    EXPECT_TRUE(kit.runUntil([&] { return image->popoverController() == nullptr; }));
    kit.advance(milliseconds(300));
    kit.settle();
    // The row has dropped its popover, but first still holds the object, so its state can be read
    // after the close.
    EXPECT_FALSE(first->isPopoverVisible());
    EXPECT_EQ(first->popoverView().window(), nullptr);
    // Still one entry: with two sources, opening the popover a second time asked for nothing.
    EXPECT_EQ(picker->asked, std::vector<Source>{Source::PhotoLibrary});

    auto fresh = tapPicture();
    ASSERT_NE(fresh, nullptr);
    // The comparison is reliable because first is still alive, so a new popover cannot have been
    // given its address.
    EXPECT_NE(fresh, first) << "a popover closed by a touch outside came back";
    ASSERT_TRUE(kit.clickAt({2, 2}));
    EXPECT_TRUE(kit.runUntil([&] { return image->popoverController() == nullptr; }));
}

} // namespace
} // namespace payment
