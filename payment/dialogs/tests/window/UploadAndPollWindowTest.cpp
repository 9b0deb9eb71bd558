// Picture upload and poll screens in a real window: rows tapped through the X server, uploads
// and polls answered by the back-end double over HTTPS.
#include "payment/dialogs/KLVImageUploadDialogController.h"
#include "payment/dialogs/KLVPollDialogController.h"
#include "payment/dialogs/QImageElement.h"
#include "payment/dialogs/QImageTableViewCell.h"
#include "payment/dialogs/tests/InjectedImagePicker.h"
#include "payment/dialogs/tests/SignupHarness.h"
#include "payment/dialogs/tests/UploadSteps.h"
#include "payment/forms/QPECButtonElement.h"
#include "platform/host/testing/KitWindow.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/AlertPanel.h"
#include "platform/ui/Application.h"
#include "platform/ui/test/ReferenceImage.h"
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
using std::chrono::seconds;

// start() presents a step, and the small lookups then find its image row, its send button or an
// open sheet on the current top dialog. They look afresh at each call, because the flow replaces
// controllers, and they need nav, which start() sets.
class UploadAndPollWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ui::test::pinTestFonts(); }
    void SetUp() override {
        signupBackend().setRules(json::array());
        signupBackend().clearRequests();
        // The shared picker is replaced by one the test feeds with pictures and which notes the
        // sources it was asked for. TearDown takes it out again.
        ui::ImagePicker::setShared(picker);
        kit.setRootViewController(presenter);
        kit.settle();
    }
    void TearDown() override {
        EXPECT_TRUE(kit.runUntil([] { return platform::HttpsClient::transfersInFlight() == 0; }));
        // A submission's overlay holds the whole app's input until it has faded on the clock;
        // the next test's clicks must not land in a deaf app.
        EXPECT_TRUE(kit.advanceUntil([&] { return !ui::Application::isIgnoringInteraction(); },
                                     milliseconds(100)));
        ui::ImagePicker::setShared(nullptr);
    }
    void start(const json& step) {
        nav = presentFlow(presenter, stepFrom(step), {webService.get(), nullptr});
        kit.advance(milliseconds(500));
        kit.settle();
    }
    // Null when the top controller is not a form dialog, or its form has no image row under this
    // key.
    std::shared_ptr<QImageElement> imageElement() const {
        auto dialog = std::dynamic_pointer_cast<KLVDialogController>(nav->topViewController());
        return dialog ? std::dynamic_pointer_cast<QImageElement>(
                            dialog->root()->elementWithKey("id_front"))
                      : nullptr;
    }
    // Returns the first button of this kind on the dialog; the steps used here are expected to
    // have one to send with.
    std::shared_ptr<QPECButtonElement> sendButton() const {
        auto dialog = std::dynamic_pointer_cast<KLVDialogController>(nav->topViewController());
        for (const auto& element : dialog->buttons()) {
            if (auto pec = std::dynamic_pointer_cast<QPECButtonElement>(element)) {
                return pec;
            }
        }
        return nullptr;
    }
    // Waits for the row to stop spinning and for the network to be idle, so the stored reference
    // is read after the answer has reached the row.
    bool uploaded(const std::shared_ptr<QImageElement>& image) {
        return kit.runUntil([&] {
            return !image->state().statusSpinning &&
                   platform::HttpsClient::transfersInFlight() == 0;
        });
    }
    // Null as long as nothing is presented, which the first half of the upload test uses to show
    // that no choice was offered.
    std::shared_ptr<ui::AlertController> sheet() const {
        return std::dynamic_pointer_cast<ui::AlertController>(nav->presentedViewController());
    }

    platform::hosttest::KitWindow kit{{320, 568}};
    std::shared_ptr<ui::ViewController> presenter = std::make_shared<ui::ViewController>();
    std::shared_ptr<InjectedImagePicker> picker = std::make_shared<InjectedImagePicker>();
    std::unique_ptr<NRVCashierWebService> webService = signupWebService();
    std::shared_ptr<KLVDialogNavigationController> nav;
};

TEST_F(UploadAndPollWindowTest, ATappedRowUploadsItsPictureAndTheFormSendsTheStoredReference) {
    // The two rules answer in turn: the first upload gets a "win-" reference, the second a "cam-"
    // one, so the reference tells which picture was stored. The first answer takes 1.5 seconds,
    // long enough to look at the row while it uploads.
    signupBackend().setRules(json::array(
        {signup::slow(signup::storedUpload("win-", 1), 1.5), signup::storedUpload("cam-")}));
    start(uploadStep(json::array({imageField("id_front")})));
    auto image = imageElement();
    ASSERT_NE(image, nullptr);
    ASSERT_NE(image->cell(), nullptr);
    auto& cell = *image->cell();
    auto send = sendButton();
    ASSERT_NE(send, nullptr);
    // Sending is blocked while the picture is missing; the same button is found enabled after the
    // uploads.
    EXPECT_FALSE(send->enabled());

    // Without a camera the tap goes straight to the library.
    picker->pictures.push_back(testPicture(600, 800, {0.95, 0.75, 0.2, 1}));
    ASSERT_TRUE(kit.clickAt(kit.centreOf(cell.displayImageView())));
    ASSERT_TRUE(kit.runUntil([&] { return image->pickedImage() != nullptr; }));
    // The full list is compared, so the picker must have been asked once, and for the library.
    EXPECT_EQ(picker->asked,
              std::vector<ui::ImagePickerSourceType>{ui::ImagePickerSourceType::PhotoLibrary});
    EXPECT_EQ(sheet(), nullptr);
    // These checks depend on the delayed answer: the picture is picked but not stored yet, so the
    // row is dimmed and spinning.
    EXPECT_DOUBLE_EQ(cell.displayImageView().alpha(), QImageElement::kUploadingAlpha);
    EXPECT_TRUE(cell.activityIndicator().isAnimating());
    ASSERT_TRUE(uploaded(image));
    // The reference is made of the rule's prefix, the field's key and a number: "win-",
    // "id_front", 1.
    EXPECT_EQ(image->textValue(), "win-id_front-1");
    kit.settle();
    EXPECT_TRUE(ui::test::matchesReference(
        kit.snapshotPNG(cell), "payment/dialogs/tests/references/image_row_stored.png"));

    // With a camera the merchant chooses: library, camera, then cancel.
    picker->hasCamera = true;
    picker->pictures.push_back(testPicture(800, 600, {0.3, 0.7, 0.9, 1}));
    ASSERT_TRUE(kit.clickAt(kit.centreOf(cell.displayImageView())));
    ASSERT_TRUE(kit.runUntil([&] { return sheet() != nullptr; }));
    kit.settle();
    // The outer parentheses keep the commas of the list from being read as separators between
    // macro arguments.
    EXPECT_EQ(sheet()->panel().buttonTitles(),
              (std::vector<std::string>{"Choose from library", "Take photo", "Cancel"}));
    // The button is found by its title, so the test does not depend on its position, and the index
    // may be absent.
    auto camera = sheet()->panel().indexOfButton("Take photo");
    ASSERT_TRUE(camera);
    ASSERT_TRUE(kit.click(*sheet()->panel().button(*camera)));
    // The sheet runs its action once it has slid away.
    ASSERT_TRUE(kit.advanceUntil([&] { return picker->asked.size() == 2; }, milliseconds(100)));
    EXPECT_EQ(picker->asked.back(), ui::ImagePickerSourceType::Camera);
    ASSERT_TRUE(uploaded(image));
    // The second upload replaces the reference of the first, and the counter starts at 1 again
    // under the other prefix.
    EXPECT_EQ(image->textValue(), "cam-id_front-1");
    kit.settle();

    ASSERT_TRUE(send->enabled());
    ASSERT_NE(send->cell(), nullptr);
    auto* tappable = send->cell()->contentView().viewWithTag(QPECButtonElement::kButtonTag);
    ASSERT_NE(tappable, nullptr);
    ASSERT_TRUE(kit.click(*tappable));
    ASSERT_TRUE(kit.runUntil([] { return callsOf("getNextStep") == 1; }));
    // The submitted form must carry the latest reference, not the "win-" one the row held before.
    EXPECT_EQ(lastParamsOf("getNextStep")["signup_form"].value("id_front", ""), "cam-id_front-1");
}

TEST_F(UploadAndPollWindowTest, ThePollScreenSpinsWithItsCancelDisabledAndItsAnswerTakesOver) {
    signupBackend().setRules(json::array({signup::nextStep(test::step(
        "s-next", json::array({screen("bank", "Bank details", json::array(), json::array())})))}));
    // The poll waits 4 seconds, the same span by which the clock is moved on further down.
    json poll = signup::pollStep("s-poll", 4);
    // A cancel button is added to the step so that the bar has an item whose disabled state can be
    // checked.
    poll["cancel"] = button("stop", "Stop", "cancel");
    start(poll);
    // Holding the controller keeps it alive after the flow has dropped it, so the later comparison
    // with the top controller cannot be fooled by a reused address.
    auto controller = std::dynamic_pointer_cast<KLVPollDialogController>(nav->topViewController());
    ASSERT_NE(controller, nullptr);
    ASSERT_NE(controller->spinner(), nullptr);
    EXPECT_TRUE(controller->spinner()->isAnimating());
    EXPECT_FALSE(controller->navigationItem().leftBarButtonItem()->isEnabled());
    EXPECT_TRUE(ui::test::matchesReference(kit.snapshotPNG(nav->view()),
                                           "payment/dialogs/tests/references/poll_screen.png"));

    // Brings the poll to its due time; the smaller steps after it give the answer and the
    // transition time to finish.
    kit.advance(seconds(4));
    ASSERT_TRUE(kit.advanceUntil(
        [&] { return nav->topViewController() != controller && !nav->isInTransition(); },
        milliseconds(100)));
    // One call in all, although the clock ran on past the 4 seconds: the answer ended the polling.
    EXPECT_EQ(callsOf("getNextStep"), 1u);
    EXPECT_EQ(lastParamsOf("getNextStep").value("session_id", ""), "s-poll");
    // The screen from the answer replaces the poll screen, so there is nothing beneath it to go
    // back to.
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

} // namespace
} // namespace payment
