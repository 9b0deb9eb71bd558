// The reader details pictures in a real window: the one- and two-picture layouts on phone and
// tablet, the info button and its announcement, a button handing its record to the form's
// controller, and pictures read from the back-end double over HTTPS.
#include "payment/dialogs/KLVDialogController.h"
#include "payment/dialogs/KLVSignupContentLoader.h"
#include "payment/dialogs/KLVSignupImageCell.h"
#include "payment/dialogs/KLVSignupImageElement.h"
#include "payment/dialogs/ZUDWebInlineElement.h"
#include "payment/forms/QRootElement.h"
#include "payment/model/KLVJSSignupScreen.h"
#include "payment/webservice/JpegEncoding.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/host/testing/KitWindow.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/MainScreen.h"
#include "platform/ui/test/ReferenceImage.h"
#include "platform/ui/test/TestFonts.h"
#include "tools/backend-double/BackendDouble.h"

#include <gtest/gtest.h>

namespace payment {
namespace {

namespace ui = platform::ui;
using nlohmann::json;
using platform::seconds;

// Builds a picture record from JSON, as the parser would receive it. The title doubles as the ref,
// and the picture's address travels as the default value. The info key is added just when an
// address is given, so a field without one has no such key at all, rather than an empty one.
std::shared_ptr<KLVJSSignupTableSectionGenericField>
field(const std::string& url, const std::string& title, const std::string& info = "") {
    json j = {{"ref", title}, {"type", "image"}, {"title", title}, {"default_value", url}};
    if (!info.empty()) {
        j["info_url"] = info;
    }
    return KLVJSSignupTableSectionGenericField::initWithJson(j);
}

// The visible name is derived from the ref: "duo" becomes "Choose duo", which the info button test
// reads back from the button's label.
std::shared_ptr<KLVJSSignupButton> button(const std::string& ref, bool primary) {
    return KLVJSSignupButton::initWithJson(
        json{{"ref", ref}, {"name", "Choose " + ref}, {"primary", primary}});
}

// The form's controller, recording the buttons it is handed.
class RecordingDialog final : public KLVDialogController {
public:
    // The dialog gets nothing but its root; the first two arguments stay empty because the tests
    // here look at rows and not at a whole step.
    explicit RecordingDialog(QRootElement::Ptr root) : KLVDialogController(nullptr, {}, root) {}
    // Keeps the element's record and not the element, so a test can compare it by pointer with the
    // record it put into the row.
    void handleButton(QElement& element) override { handed.push_back(element.object()); }
    std::vector<RecordPtr> handed;
};

// Each test fills an element with fields and buttons, passes it to show() and then inspects the
// returned cell. The main screen and the loader's client are shared by the whole process, so the
// fixture puts both back when it is destroyed.
class SignupImageWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ui::test::pinTestFonts(); }
    ~SignupImageWindow() override {
        // Done in the destructor so that it also happens when an ASSERT ends the test early.
        // Otherwise the tablet screen or a client set up for the back-end double would carry over
        // into the next test.
        ui::setMainScreen(ui::DeviceProfile::phone568());
        KLVSignupContentLoader::setClient(platform::HttpsClient());
    }

    // Puts the element alone into a one-section form, makes that form the window's root and
    // returns the cell of row {0, 0}. The result is null when there is no table, no cell, or a
    // cell of another class, so callers assert on it first. Fields and buttons are added before
    // the call, since the cell is built from them here.
    std::shared_ptr<KLVSignupImageCell> show(platform::hosttest::KitWindow& kit,
                                             const std::shared_ptr<KLVSignupImageElement>& e,
                                             double height) {
        element = e;
        element->setHeight(height);
        auto root = std::make_shared<QRootElement>();
        auto section = std::make_shared<QSection>();
        section->addElement(element);
        root->addSection(section);
        dialog = std::make_shared<RecordingDialog>(root);
        kit.setRootViewController(dialog);
        // The table is asked for its row after the window has settled, when the layout that
        // creates the cell has run.
        kit.settle();
        auto* table = dialog->dialogTableView();
        auto* cell = table ? table->cellForRowAtIndexPath({0, 0}) : nullptr;
        // The table hands out a raw pointer; shared_from_this turns it into a share in the
        // existing ownership, so the cell outlives the lookup.
        return cell ? std::dynamic_pointer_cast<KLVSignupImageCell>(cell->shared_from_this())
                    : nullptr;
    }

    std::shared_ptr<KLVSignupImageElement> element;
    std::shared_ptr<RecordingDialog> dialog;
};

TEST_F(SignupImageWindow, PicturesAndButtonsTakeTheirPlacesOnPhoneAndTablet) {
    // The frame lists are indexed up to the picture and button counts, so each must hold at least
    // that many entries.
    struct Case {
        std::string name;
        bool pad;
        size_t pictures;
        size_t buttons;
        std::vector<ui::Rect> pictureFrames;
        std::vector<ui::Rect> buttonFrames;
    };
    // A default rectangle, the frame expected of a view that exists but is given no place by the
    // layout.
    const ui::Rect none;
    // The phone is 320 wide: a single 140 picture sits at (320 - 140) / 2 = 90, and a second one
    // at 320 - 10 - 140 = 170. The tablet is 1024 wide with margins of 20, so its right picture
    // starts at 1024 - 20 - 220 = 784. With one picture the last button gets the full width, 320 -
    // 2 * 10 = 300, and the first stays unplaced. With three of each, the third is left unplaced.
    const std::vector<Case> cases = {
        {"one picture, phone", false, 1, 1, {{90, 10, 140, 140}}, {{10, 160, 300, 44}}},
        {"one picture, two buttons: the last one",
         false,
         1,
         2,
         {{90, 10, 140, 140}},
         {none, {10, 160, 300, 44}}},
        {"two pictures, tablet",
         true,
         2,
         2,
         {{20, 20, 220, 220}, {784, 20, 220, 220}},
         {{20, 251, 220, 44}, {784, 251, 220, 44}}},
        {"two pictures, phone",
         false,
         2,
         2,
         {{10, 10, 140, 140}, {170, 10, 140, 140}},
         {{10, 176, 140, 44}, {170, 176, 140, 44}}},
        {"two pictures, one button",
         true,
         2,
         1,
         {{20, 20, 220, 220}, {784, 20, 220, 220}},
         {{20, 251, 220, 44}}},
        {"three pictures: the first two",
         false,
         3,
         3,
         {{10, 10, 140, 140}, {170, 10, 140, 140}, none},
         {{10, 176, 140, 44}, {170, 176, 140, 44}, none}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The screen is chosen before the window and the cell exist, and it has to agree with the
        // size given to the window on the next step, or the layout would be picked for one device
        // and measured on another.
        ui::setMainScreen(c.pad ? ui::DeviceProfile::window({1024, 768})
                                : ui::DeviceProfile::phone568());
        platform::hosttest::KitWindow kit(c.pad ? ui::Size{1024, 768} : ui::Size{320, 568});
        auto e = std::make_shared<KLVSignupImageElement>();
        for (size_t i = 0; i < c.pictures; ++i) {
            // An empty address keeps the network out of this test: frames are checked without a
            // picture having to arrive.
            e->fields().push_back(field("", "Reader " + std::to_string(i + 1)));
        }
        for (size_t i = 0; i < c.buttons; ++i) {
            e->buttons().push_back(button("b" + std::to_string(i + 1), i == 0));
        }
        // The row has room for the lowest button: on the tablet 251 + 44 = 295 of 315, on the
        // phone 176 + 44 = 220 of 230.
        auto cell = show(kit, e, c.pad ? 315 : 230);
        ASSERT_TRUE(cell);
        cell->layoutIfNeeded();
        // The counts cover unplaced views too: three pictures make three views although two are
        // laid out. These are ASSERTs because the loops below index by the same counts.
        ASSERT_EQ(cell->imageViews().size(), c.pictures);
        ASSERT_EQ(cell->buttons().size(), c.buttons);
        for (size_t i = 0; i < c.pictures; ++i) {
            EXPECT_EQ(cell->imageViews()[i]->frame(), c.pictureFrames[i]) << "picture " << i;
            // Tags count from 1 while the views are indexed from 0, so the third picture has tag 3
            // even though it has no frame.
            EXPECT_EQ(cell->imageViews()[i]->tag(), static_cast<int>(i + 1));
        }
        for (size_t i = 0; i < c.buttons; ++i) {
            EXPECT_EQ(cell->buttons()[i]->frame(), c.buttonFrames[i]) << "button " << i;
        }
    }
}

TEST_F(SignupImageWindow, TheInfoButtonShowsOnlyWithAnAddressAndAnnouncesIt) {
    platform::hosttest::KitWindow kit({320, 568});
    auto e = std::make_shared<KLVSignupImageElement>();
    e->fields().push_back(field("", "Air", "https://example.org/air"));
    e->fields().push_back(field("", "Duo"));
    e->buttons().push_back(button("air", true));
    e->buttons().push_back(button("duo", false));
    auto cell = show(kit, e, 230);
    ASSERT_TRUE(cell);
    auto& withInfo = *cell->imageViews()[0];
    EXPECT_FALSE(withInfo.infoButton().isHidden());
    // The picture view is 140 wide on the phone, so the button's centre lies 140 - 20 = 120 across
    // and 20 down: 20 points in from the top right corner.
    EXPECT_EQ(withInfo.infoButton().center(), (ui::Point{120, 20}));
    EXPECT_TRUE(cell->imageViews()[1]->infoButton().isHidden());

    std::vector<std::string> announced;
    auto id = platform::NotificationCenter::defaultCenter().addObserver(
        kZUDWebInlineElementNotificationName, [&](const platform::Notification& n) {
            // The pointer form of any_cast gives null for a value of another type instead of
            // throwing, so a missing key and a wrong type both end as a null address.
            auto it = n.userInfo.find(kZUDWebInlineElementNotificationKeyURL);
            auto* url =
                it == n.userInfo.end() ? nullptr : std::any_cast<platform::URL>(&it->second);
            // A notification without an address, or from another sender, is recorded as an empty
            // string and not dropped, so it makes the comparison below fail.
            announced.push_back(url && n.sender == &withInfo ? url->absoluteString() : "");
        });
    ASSERT_TRUE(kit.click(withInfo.infoButton()));
    platform::NotificationCenter::defaultCenter().removeObserver(id);
    // Comparing the whole list also proves that one click announces once.
    EXPECT_EQ(announced, std::vector<std::string>{"https://example.org/air"});

    // The second, non-primary button is pressed, so a dialog that was handed the first record
    // regardless would be noticed.
    ASSERT_TRUE(kit.click(*cell->buttons()[1]));
    ASSERT_EQ(dialog->handed.size(), 1u);
    EXPECT_EQ(dialog->handed[0], e->buttons()[1]) << "the pressed button's own record";
    EXPECT_EQ(cell->buttons()[1]->titleLabel().text(), "Choose duo");
}

TEST_F(SignupImageWindow, PicturesComeOverHTTPSAndTheSpinnerAlwaysStops) {
    backenddouble::BackendDouble backend;
    // The double has to be running before its authority file and origin are used below.
    ASSERT_TRUE(backend.start().ok());
    platform::HttpsTrust trust;
    trust.caFile = backend.authorityFile();
    // Set before show(), because showing the cell starts the loads. The client accepts the
    // double's certificate through the authority file given to it.
    KLVSignupContentLoader::setClient(platform::HttpsClient(trust));
    auto picture = ui::Image::render({40, 40}, 1, [](ui::GraphicsContext& g) {
        g.fillRect({0, 0, 40, 40}, ui::Color{0.9, 0.2, 0.1, 1});
    });
    backend.setRules(json::array({backenddouble::BackendDouble::bytesRule(
        "/pictures/air.png", picture->pngData(), "image/png")}));

    platform::hosttest::KitWindow kit({320, 568});
    auto e = std::make_shared<KLVSignupImageElement>();
    e->fields().push_back(field(backend.origin() + "/pictures/air.png", "Air"));
    e->fields().push_back(field("", "Duo"));
    auto cell = show(kit, e, 230);
    ASSERT_TRUE(cell);
    auto& loaded = *cell->imageViews()[0];
    auto& empty = *cell->imageViews()[1];
    // Checked straight after show() with no wait: there is nothing to fetch for an empty address.
    EXPECT_FALSE(empty.activityIndicator().isAnimating()) << "an empty address stops the spinner";
    // The wait ends as soon as the image is there, so the next check demands that the spinner has
    // stopped by then and not at some later moment.
    ASSERT_TRUE(kit.runUntil([&] { return loaded.imageView().image() != nullptr; }));
    EXPECT_FALSE(loaded.activityIndicator().isAnimating());
    EXPECT_EQ(empty.imageView().image(), nullptr);

    // The snapshot covers the whole cell, the loaded picture beside the empty one, so the window
    // is left to settle before it is drawn.
    kit.settle();
    EXPECT_TRUE(ui::test::matchesReference(kit.snapshotPNG(*cell),
                                           "payment/dialogs/tests/references/"
                                           "reader-pictures-phone.png"));
}

// Neither address uses HTTPS: one names a file, the other plain HTTP. Both rows must end without a
// picture and without a spinner left running.
TEST_F(SignupImageWindow, AMissingOrRefusedPictureLeavesTheFrameEmpty) {
    platform::hosttest::KitWindow kit({320, 568});
    auto e = std::make_shared<KLVSignupImageElement>();
    e->fields().push_back(field("file:///etc/passwd", "Disk"));
    e->fields().push_back(field("http://127.0.0.1:9/plain.png", "Plain"));
    auto cell = show(kit, e, 230);
    ASSERT_TRUE(cell);
    for (const auto& view : cell->imageViews()) {
        SCOPED_TRACE(view->title());
        // A null image proves nothing while the load is still under way, so the spinner's stop is
        // awaited first. It is an EXPECT so that the second view is examined even if the first one
        // times out.
        EXPECT_TRUE(kit.runUntil([&] { return !view->activityIndicator().isAnimating(); }));
        EXPECT_EQ(view->imageView().image(), nullptr);
    }
}

TEST_F(SignupImageWindow, AJpegPictureShowsAndAnUnreadableOneIsLogged) {
    // The sink below stays installed beyond the statement that sets it and captures nothing, so
    // the lines live in a static. It is emptied first because a repeated run in the same process
    // would find the old lines.
    static std::vector<std::string> lines;
    lines.clear();
    platform::setLogSink([](std::string_view line) { lines.emplace_back(line); });
    backenddouble::BackendDouble backend;
    ASSERT_TRUE(backend.start().ok());
    platform::HttpsTrust trust;
    trust.caFile = backend.authorityFile();
    KLVSignupContentLoader::setClient(platform::HttpsClient(trust));
    // The sides differ, 40 by 30, so a decoder that swapped width and height would be caught by
    // the size checks.
    auto picture = ui::Image::render({40, 30}, 1, [](ui::GraphicsContext& g) {
        g.fillRect({0, 0, 40, 30}, ui::Color{0.1, 0.3, 0.9, 1});
    });
    auto jpeg = jpegRepresentation(*picture, 0.9);
    ASSERT_TRUE(jpeg);
    // The second answer claims to be a PNG but carries three bytes that are no picture, so the
    // declared type alone must not make it count as readable.
    backend.setRules(json::array(
        {backenddouble::BackendDouble::bytesRule("/pictures/air.jpg", *jpeg, "image/jpeg"),
         backenddouble::BackendDouble::bytesRule("/pictures/duo.png",
                                                 platform::Bytes{'G', 'I', 'F'}, "image/png")}));

    platform::hosttest::KitWindow kit({320, 568});
    auto e = std::make_shared<KLVSignupImageElement>();
    e->fields().push_back(field(backend.origin() + "/pictures/air.jpg", "Air"));
    e->fields().push_back(field(backend.origin() + "/pictures/duo.png", "Duo"));
    auto cell = show(kit, e, 230);
    ASSERT_TRUE(cell);
    auto& jpegView = *cell->imageViews()[0];
    auto& unreadable = *cell->imageViews()[1];
    // Waits for the spinners and not for the images, since the unreadable picture will not produce
    // one.
    ASSERT_TRUE(kit.runUntil([&] {
        return !jpegView.activityIndicator().isAnimating() &&
               !unreadable.activityIndicator().isAnimating();
    }));
    platform::setLogSink(nullptr);
    ASSERT_TRUE(jpegView.imageView().image());
    EXPECT_EQ(jpegView.imageView().image()->pixelWidth(), 40);
    EXPECT_EQ(jpegView.imageView().image()->pixelHeight(), 30);
    EXPECT_EQ(unreadable.imageView().image(), nullptr);
    // The complete log is compared: the JPEG must add no line, and the failed picture adds one
    // that names it by its title.
    EXPECT_EQ(lines, std::vector<std::string>{
                         "Reader picture \"Duo\" could not be read: not a PNG or JPEG."});
}

} // namespace
} // namespace payment
