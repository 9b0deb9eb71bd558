// Picture fields of an upload screen: what a pick shows, what is uploaded, and what each answer
// leaves in the field and the form, against the back-end double over HTTPS.
#include "payment/NRVUIElements/KLVSharedResources.h"
#include "payment/dialogs/KLVImageUploadDialogController.h"
#include "payment/dialogs/QImageElement.h"
#include "payment/dialogs/QImageTableViewCell.h"
#include "payment/dialogs/tests/InjectedImagePicker.h"
#include "payment/dialogs/tests/SignupHarness.h"
#include "payment/dialogs/tests/UploadSteps.h"
#include "platform/foundation/Bundle.h"
#include "platform/ui/HeadlessHost.h"
#include "platform/ui/TableView.h"
#include "tools/backend-double/UploadRules.h"

#include <gtest/gtest.h>

namespace payment {
namespace {

namespace ui = platform::ui;
namespace signup = backenddouble::signup;
using nlohmann::json;
using namespace payment::test;
using std::chrono::seconds;

// Runs the upload screen on a headless host with an injected picker. A test sets the rules of the
// back-end double, calls start(), and then uses pick() and uploaded() in turn for each picture.
class ImageUploadDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The back-end double is not a member of the fixture, so rules and recorded requests of an
        // earlier test are cleared here.
        signupBackend().setRules(json::array());
        signupBackend().clearRequests();
        ui::ImagePicker::setShared(picker);
        host.setRootViewController(presenter);
        host.runPending();
    }
    void TearDown() override {
        // Waits for open transfers to end before the picker is taken away and the members, the web
        // service among them, are destroyed.
        EXPECT_TRUE(answered());
        ui::ImagePicker::setShared(nullptr);
    }

    // Opens a new upload screen with these fields and replaces `nav` and `dialog`, so elements
    // fetched before the call belong to the old screen. A failed ASSERT in here leaves only this
    // helper, not the test that called it.
    void start(json fields) {
        nav = presentFlow(presenter, stepFrom(uploadStep(std::move(fields))),
                          {webService.get(), nullptr});
        // Time has to pass and queued work has to run before the navigation controller is asked
        // for its top screen.
        host.advance(seconds(1));
        host.runPending();
        dialog =
            std::dynamic_pointer_cast<KLVImageUploadDialogController>(nav->topViewController());
        ASSERT_NE(dialog, nullptr);
        host.window().layoutTree();
    }
    std::shared_ptr<QImageElement> element(const char* key) const {
        return std::dynamic_pointer_cast<QImageElement>(dialog->root()->elementWithKey(key));
    }
    // Taps the element's row and lets the picker answer with `picture`.
    void pick(const std::shared_ptr<QImageElement>& image, ui::Image::Ptr picture) {
        // Added at the back, while the picker takes from the front, so pictures are used in the
        // order of the picks.
        picker->pictures.push_back(std::move(picture));
        // The tap goes straight to the element and not through the table, so the path can be {0,
        // 0} for the second field as well.
        image->selected(*dialog->dialogTableView(), dialog.get(), {0, 0});
        // The picker answers through the main queue, so the element has the picture only after
        // this.
        host.runPending();
    }
    // The picture is encoded off the main queue before its upload starts: wait for the field's
    // spinner to stop, then for the connection to close.
    bool uploaded(const std::shared_ptr<QImageElement>& image) {
        // The order matters: while the picture is still being encoded no transfer is open, and
        // answered() alone would be true too early.
        return host.runUntil([&] { return !image->state().statusSpinning; }) && answered();
    }
    bool answered() {
        // The result is taken first, then the queue is run, so that work posted by the last answer
        // is finished before the caller looks at the screen.
        bool done = host.runUntil([] { return platform::HttpsClient::transfersInFlight() == 0; });
        host.runPending();
        return done;
    }
    bool sendEnabled() const {
        for (const auto& button : dialog->buttons()) {
            if (button->key() == "send") {
                return button->enabled();
            }
        }
        // A screen without a button keyed send also counts as not enabled.
        return false;
    }
    static ui::Image::Ptr appImage(const char* name) {
        return kelvoSharedImageNamed(name, &platform::Bundle::mainBundle());
    }
    ui::AlertView* alert() { return host.window().currentAlert(); }

    ui::HeadlessHost host;
    std::shared_ptr<ui::ViewController> presenter = std::make_shared<ui::ViewController>();
    std::shared_ptr<InjectedImagePicker> picker = std::make_shared<InjectedImagePicker>();
    std::unique_ptr<NRVCashierWebService> webService = signupWebService();
    std::shared_ptr<KLVDialogNavigationController> nav;
    std::shared_ptr<KLVImageUploadDialogController> dialog;
};

TEST_F(ImageUploadDialogTest, APickShowsProgressAndTheAnswerDecidesTheFieldAndTheForm) {
    struct Case {
        const char* name;
        json rule;
        // Decides four expectations at once: the picture's final alpha, the finished flag, the
        // send button and, through them, whether the form can go out.
        bool stored;
        const char* statusImage;
        std::optional<std::string> value;
        std::optional<std::string> alertMessage;
    };
    // The expected value is the rule's prefix, the field's ref and a number: doc- and id_front
    // give doc-id_front-1. A refused upload leaves no value at all.
    const Case cases[] = {
        {"stored", signup::storedUpload("doc-", 1), true, "checkmark-highlight", "doc-id_front-1",
         std::nullopt},
        {"refused", signup::refusedUpload(-32000, "Upload failed", "The picture is unreadable."),
         false, "notificationbar-icon-declined", std::nullopt, "The picture is unreadable."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        signupBackend().setRules(json::array({c.rule}));
        start(json::array({imageField("id_front")}));
        auto image = element("id_front");
        ASSERT_NE(image, nullptr);
        auto cell = image->cell();
        ASSERT_NE(cell, nullptr);
        // The picture is required, so the form cannot be sent before one is stored.
        EXPECT_FALSE(sendEnabled());

        auto picture = testPicture(900, 1200, {0.9, 0.7, 0.2, 1});
        pick(image, picture);
        // The injected picker reports no camera unless hasCamera is set, which leaves the photo
        // library as the source.
        EXPECT_EQ(picker->asked.back(), ui::ImagePickerSourceType::PhotoLibrary);
        EXPECT_EQ(cell->displayImageView().image(), picture);
        // The picked picture shows at once, but faded to 0.1 while its upload runs. It goes to 1.0
        // only when stored; a refused one stays at 0.1.
        EXPECT_DOUBLE_EQ(cell->displayImageView().alpha(), 0.1);
        EXPECT_TRUE(cell->activityIndicator().isAnimating());
        EXPECT_FALSE(cell->activityIndicator().isHidden());
        EXPECT_TRUE(cell->statusImageView().isHidden());

        ASSERT_TRUE(uploaded(image));
        EXPECT_FALSE(cell->activityIndicator().isAnimating());
        EXPECT_TRUE(cell->activityIndicator().isHidden());
        EXPECT_EQ(cell->statusImageView().image(), appImage(c.statusImage));
        EXPECT_FALSE(cell->statusImageView().isHidden());
        EXPECT_EQ(cell->statusLabel().text(), "Front side");
        EXPECT_DOUBLE_EQ(cell->displayImageView().alpha(), c.stored ? 1.0 : 0.1);
        EXPECT_EQ(image->didFinishUpload(), c.stored);
        EXPECT_EQ(image->textValue(), c.value);
        EXPECT_EQ(sendEnabled(), c.stored);
        if (c.alertMessage) {
            ASSERT_NE(alert(), nullptr);
            EXPECT_EQ(alert()->message(), *c.alertMessage);
            // The alert is closed and given time to go, so that the next case can expect its own
            // alert or none.
            alert()->pressButton(0);
            host.advance(seconds(1));
        } else {
            EXPECT_EQ(alert(), nullptr);
        }
        // The cases share one presenter, so the flow is taken down before start() presents the
        // next one.
        presenter->dismiss(false);
        host.runPending();
    }
}

TEST_F(ImageUploadDialogTest, TheUploadCarriesTheJpegAndItsReferenceGoesOutWithTheForm) {
    // One rule answers both uploads, so both can be fetched below by the same prefix.
    signupBackend().setRules(json::array({signup::storedUpload("ref-")}));
    start(json::array({imageField("id_front"), imageField("id_back")}));
    pick(element("id_front"), testPicture(1200, 1600, {0.2, 0.6, 0.9, 1}));
    ASSERT_TRUE(uploaded(element("id_front")));
    // One of two required pictures is stored, which is not enough to send.
    EXPECT_FALSE(sendEnabled());
    pick(element("id_back"), testPicture(800, 600, {0.9, 0.3, 0.3, 1}));
    ASSERT_TRUE(uploaded(element("id_back")));
    ASSERT_TRUE(sendEnabled());

    auto seen = signup::uploadsSeen(signupBackend(), "ref-");
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0]["problems"], json::array());
    EXPECT_EQ(seen[0]["session_id"], "s-up");
    EXPECT_EQ(seen[0]["field_ref"], "id_front");
    EXPECT_EQ(seen[0]["mime_type"], "image/jpeg");
    // The 1200 x 1600 picture arrives as 600 x 800: both sides are halved and the 3:4 shape is
    // kept.
    EXPECT_EQ(seen[0]["width"], 600);
    EXPECT_EQ(seen[0]["height"], 800);
    EXPECT_EQ(seen[1]["field_ref"], "id_back");

    for (const auto& button : dialog->buttons()) {
        if (button->key() == "send") {
            dialog->handleButton(*button);
        }
    }
    ASSERT_TRUE(answered());
    json form = lastParamsOf("getNextStep")["signup_form"];
    // A missing key gives an empty string, so the comparison fails with a readable message where
    // operator[] would yield null.
    EXPECT_EQ(form.value("id_front", ""), seen[0]["reference"]);
    EXPECT_EQ(form.value("id_back", ""), seen[1]["reference"]);
    host.advance(seconds(1));
    // No rule is set for getNextStep, and its answer is not what this test is about, so an alert
    // is closed if there is one.
    if (alert()) {
        alert()->pressButton(0);
    }
}

// Two picks of one field: the first upload answers late, after the second's; only the second
// may decide what the field shows and holds.
TEST_F(ImageUploadDialogTest, ALateAnswerToAnEarlierPickIsDropped) {
    signupBackend().setRules(json::array(
        {signup::slow(signup::storedUpload("old-", 1), 2.0), signup::storedUpload("new-")}));
    start(json::array({imageField("id_front")}));
    auto image = element("id_front");
    pick(image, testPicture(300, 400, {0.9, 0.7, 0.2, 1}));
    // The first upload must have reached the back end before the second pick, or there would be no
    // earlier answer to come in late.
    ASSERT_TRUE(host.runUntil([] { return callsOf("uploadIdImage") == 1; }));
    auto second = testPicture(300, 400, {0.3, 0.8, 0.4, 1});
    pick(image, second);
    ASSERT_TRUE(uploaded(image));
    // The checks below mean something only once the old answer is in, so wait until the double has
    // recorded the old upload and its transfer has closed.
    ASSERT_TRUE(
        host.runUntil([] { return signup::uploadsSeen(signupBackend(), "old-").size() == 1; }));
    ASSERT_TRUE(answered());
    EXPECT_EQ(image->textValue(), "new-id_front-1");
    EXPECT_EQ(image->pickedImage(), second);
    EXPECT_EQ(image->cell()->displayImageView().image(), second);
    EXPECT_TRUE(image->didFinishUpload());
}

TEST_F(ImageUploadDialogTest, APictureThatCannotBeEncodedKeepsTheEarlierPictureAndValue) {
    signupBackend().setRules(json::array({signup::storedUpload("keep-")}));
    start(json::array({imageField("id_front")}));
    auto image = element("id_front");
    auto good = testPicture(300, 400, {0.2, 0.6, 0.9, 1});
    pick(image, good);
    ASSERT_TRUE(uploaded(image));
    ASSERT_EQ(image->textValue(), "keep-id_front-1");

    // A picture of 0 x 0 points has nothing to encode. The failure shows as an alert and no
    // request is made, so the count below stays at the 1 of the good picture.
    pick(image, testPicture(0, 0, {0, 0, 0, 1}));
    ASSERT_TRUE(uploaded(image));
    ASSERT_NE(alert(), nullptr);
    alert()->pressButton(0);
    host.advance(seconds(1));
    EXPECT_EQ(signup::uploadsSeen(signupBackend(), "keep-").size(), 1u);
    EXPECT_EQ(image->pickedImage(), good);
    EXPECT_EQ(image->cell()->displayImageView().image(), good);
    EXPECT_DOUBLE_EQ(image->cell()->displayImageView().alpha(), 1.0);
    EXPECT_EQ(image->textValue(), "keep-id_front-1");
    EXPECT_TRUE(image->didFinishUpload());
    EXPECT_EQ(image->cell()->statusImageView().image(), appImage("checkmark-highlight"));
    EXPECT_TRUE(sendEnabled());
}

TEST_F(ImageUploadDialogTest, ElementValidityAndStatusShapes) {
    // Made without a dialog: validity depends only on the optional flag and the finished flag, and
    // no picture has to be picked for it.
    QImageElement required(std::string("Card"), nullptr, {});
    QImageElement optional(std::string("Card"), nullptr, {});
    optional.setIsOptional(true);
    EXPECT_FALSE(required.isValidInput());
    EXPECT_TRUE(optional.isValidInput());
    required.setDidFinishUpload(true);
    EXPECT_TRUE(required.isValidInput());

    start(json::array({imageField("id_front")}));
    auto image = element("id_front");
    auto placeholder = testPicture(10, 10, {0.5, 0.5, 0.5, 1});
    image->setPlaceholderImage(placeholder);
    image->setPickedImage(testPicture(10, 10, {1, 0, 0, 1}));
    // Clearing the picked picture brings the placeholder back, not an empty view.
    image->setPickedImage(nullptr);
    EXPECT_EQ(image->cell()->displayImageView().image(), placeholder);
    // Without a status image only the image view is hidden; the label beside it stays.
    image->setStatusImage(nullptr, false, std::nullopt);
    EXPECT_TRUE(image->cell()->statusImageView().isHidden());
    EXPECT_FALSE(image->cell()->statusLabel().isHidden());
    EXPECT_EQ(image->height(), std::optional<double>(190));
}

} // namespace
} // namespace payment
