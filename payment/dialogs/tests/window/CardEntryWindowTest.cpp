// The card rows of the manual payment and signup forms in a real window: members, defaults,
// typing, Return and its kinds, clear buttons, brand pictures from a loopback HTTPS server,
// frames, the expiry picker and the security-code hint. Every test ends by scanning the console for
// card numbers.
#include "payment/checkout/ZUDResourceManager.h"
#include "payment/dialogs/KLVPaymentCreditCardCell.h"
#include "payment/dialogs/KLVSignupCreditCardCell.h"
#include "payment/dialogs/tests/CardFieldSets.h"
#include "payment/forms/KLVSignupFormBuilder.h"
#include "payment/forms/QDateTimeInlineElement.h"
#include "payment/forms/QDialogController.h"
#include "payment/forms/QRootElement.h"
#include "payment/forms/QSection.h"
#include "payment/model/KLVJSSignupTableSectionGenericField.h"
#include "payment/model/tests/CapturedLog.h"
#include "payment/screens/tests/window/LuhnDigitRuns.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/tests/TempDir.h"
#include "platform/host/testing/KitWindow.h"
#include "platform/net/HttpsClient.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Window.h"
#include "platform/ui/test/ReferenceImage.h"
#include "platform/ui/test/TestFonts.h"
#include "tools/https-double/HttpsDouble.h"

#include <gtest/gtest.h>

#include <optional>

namespace payment {
namespace {

namespace ui = platform::ui;
using nlohmann::json;
using namespace payment::test;
using namespace std::chrono_literals;

// Luhn-valid, as a card typed at the till would be.
constexpr const char* kNumber = "4000056655665556";

// One flat fill at scale 1 makes each pixel the same colour, so whichever pixel a test samples
// identifies the picture. The 45 by 30 size equals the frame that the layout test expects of the
// picture views.
ui::Image::Ptr swatch(const ui::Color& colour) {
    return ui::Image::render({45, 30}, 1, [&](ui::GraphicsContext& ctx) {
        ctx.fillRect({0, 0, 45, 30}, colour);
    });
}

// Encodes a swatch the way a record carries its `image_data` and the way the server rules carry a
// body, so both routes can be checked with `shownColour`.
std::string pngBase64(const ui::Color& colour) {
    return platform::base64Encode(swatch(colour)->pngData());
}

// The colour in the middle of an image view's picture as "r,g,b"; "" without one.
std::string shownColour(const ui::ImageView& view) {
    // A missing picture gives "" instead of a crash, so a failed colour comparison still reports
    // what was there.
    if (!view.image()) {
        return "";
    }
    auto size = view.image()->size();
    // For a 45 by 30 swatch the casts give pixel (22, 15). A picture filled with `Color::rgb(0, 0,
    // 1)` reads "0,0,255", since pixels hold bytes while colours are given from 0 to 1.
    auto p =
        view.image()->pixelAt(static_cast<int>(size.width / 2), static_cast<int>(size.height / 2));
    return std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b);
}

// Shared base of the tests here: `show` puts elements into a form, `cellAt` fetches the cell of a
// row, and `TearDown` adds the console scan to whatever the test checked itself. A derived fixture
// that overrides `SetUp` or `TearDown` has to call these versions, or it loses the fixed clock and
// the scan.
class CardEntryWindowTest : public ::testing::Test {
protected:
    // Fonts are pinned before the suite opens its first window, because the reference pictures
    // compare drawn text.
    static void SetUpTestSuite() { ui::test::pinTestFonts(); }

    void SetUp() override {
        // Mid-June 2026, so the year list starts at 2026 in every time zone.
        KLVSignupCreditCardCell::setCalendarClock(
            [] { return std::chrono::sys_days{std::chrono::year{2026} / 6 / 15} + 12h; });
    }

    // Controller and window go first, while the clock and the picture source they may use are
    // still set. The log is read last so that lines written during the teardown are scanned too.
    void TearDown() override {
        controller.reset();
        kit.reset();
        KLVSignupCreditCardCell::setCalendarClock({});
        KLVCreditCardCell::setBrandImageSource(nullptr);
        std::string console;
        for (const auto& line : testing::CapturedLog::lines()) {
            // The line break keeps digits that end one line from standing directly against digits
            // that begin the next, which could form a number nobody logged.
            console += line + "\n";
        }
        // The count only: a found number must not reach the test's own output either.
        EXPECT_EQ(luhnValidDigitRuns(console).size(), 0u) << "card numbers on the console";
    }

    // `emplace` destroys a window that is already open before it makes the new one, so references
    // into the old window end here. Call it before `show` when a test needs a size other than the
    // default.
    platform::hosttest::KitWindow& open(ui::Size size = {320, 480}) {
        kit.emplace(size);
        return *kit;
    }

    // The elements as the rows of one form, shown as the window's root.
    void show(const std::vector<QElement::Ptr>& elements) {
        // An open window is kept, so a test can choose its size first or call `show` several times
        // in the same window.
        if (!kit) {
            open();
        }
        auto root = std::make_shared<QRootElement>();
        auto section = std::make_shared<QSection>();
        for (const auto& element : elements) {
            section->addElement(element);
        }
        root->addSection(section);
        // Each call makes a new controller and table, so cell pointers fetched after an earlier
        // `show` must be fetched again. The root already holds its section and rows at this point.
        controller = std::make_shared<QDialogController>(root);
        kit->setRootViewController(controller);
        // Tests read cells and frames right after `show`, so the window has to settle before it
        // returns.
        kit->settle();
    }

    // The row is the element's position in the list given to `show`, always in section 0. The
    // result is null both when the table has no cell there and when the cell is of another class,
    // so one `ASSERT_TRUE` on it covers both.
    template <typename Cell> Cell* cellAt(long row) {
        auto* cell =
            controller->dialogTableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0));
        return dynamic_cast<Cell*>(cell);
    }

    // Elements made here bypass the form builder, so the row height is set by hand. It has to
    // equal the 120 (200 for signup) that the builder test expects, or the frames and reference
    // pictures would describe another row.
    static std::shared_ptr<KLVPaymentCreditCardElement> paymentElement(const json& set) {
        auto element = cardElementFor<KLVPaymentCreditCardElement>(set);
        element->setHeight(120);
        return element;
    }
    static std::shared_ptr<KLVSignupCreditCardElement> signupElement(const json& set) {
        auto element = cardElementFor<KLVSignupCreditCardElement>(set);
        element->setHeight(200);
        return element;
    }

    // Null means that nothing is being edited, which the tests use to tell that Return ended the
    // editing.
    ui::View* firstResponder() { return kit->window().firstResponder(); }

    // Members are destroyed in reverse order, so the log is built before the window and controller
    // and outlives both.
    testing::CapturedLog log;
    std::optional<platform::hosttest::KitWindow> kit;
    std::shared_ptr<QDialogController> controller;
};

// Works on its own copy, so the caller's set stays as it was. A key the set doesn't have is added
// as a new field by `operator[]` and raises no error, so spell the keys as the set does.
json withDefaults(json set, const json& defaults) {
    for (const auto& [key, value] : defaults.items()) {
        set["fields"][key]["default_value"] = value;
    }
    return set;
}

TEST_F(CardEntryWindowTest, DefaultsFillTheRowAndDataDictAndMembersAreMadeOnce) {
    const json defaults = {
        {"number", kNumber}, {"expiration_month", "03"}, {"expiration_year", "30"}, {"cvv", "123"}};
    json set = withDefaults(paymentCardSetJson(), defaults);
    // The check is added to the set before the element is made from it; the last part of the test
    // needs it to see a wrong number refused.
    set["fields"]["number"]["validation"] = {{"type", "luhn"}};
    auto card = paymentElement(set);
    // The members are made when the row is first shown, so the same element with the same good
    // defaults is invalid here and valid after `show`.
    EXPECT_FALSE(card->isValidInput()) << "valid before it had members";
    show({card});
    auto* cell = cellAt<KLVPaymentCreditCardCell>(0);
    ASSERT_TRUE(cell);
    for (const auto& [key, value] : defaults.items()) {
        EXPECT_EQ(cell->textFieldsForEntryElementKeys().at(key)->text(), value) << key;
    }
    EXPECT_EQ(cell->labelsForEntryElementKeys().at("number")->text(), "Card number");
    // Nothing has been typed yet: the defaults alone must reach the stored data, not just the text
    // fields.
    EXPECT_EQ(card->dataDict(), defaults);
    EXPECT_TRUE(card->isValidInput());
    json results = json::object();
    // Fetched before the typing below on purpose: `results` later shows that it holds its own
    // copy, keeping "03" after the card has changed to "07" and keeping the number after the wipe.
    controller->root()->fetchValueIntoObject(results);
    EXPECT_EQ(results, json({{"credit_card", defaults}}));

    // Typed through the window: the month is replaced and stored when the field is left.
    auto& month = *cell->textFieldsForEntryElementKeys().at("expiration_month");
    ASSERT_TRUE(kit->click(month));
    // End puts the caret behind "03" wherever the click landed, so the two BackSpaces delete
    // exactly those two digits before "07" is typed.
    ASSERT_TRUE(kit->key("End"));
    ASSERT_TRUE(kit->key("BackSpace"));
    ASSERT_TRUE(kit->key("BackSpace"));
    ASSERT_TRUE(kit->type("07"));
    // Clicking another field is what ends the editing of the month; the new value is expected in
    // `dataDict` only after that.
    ASSERT_TRUE(kit->click(*cell->textFieldsForEntryElementKeys().at("cvv")));
    kit->settle();
    EXPECT_EQ(card->dataDict()["expiration_month"], "07");
    EXPECT_EQ(results["credit_card"]["expiration_month"], "03") << "results share the card";

    // A second cell request makes no new members and keeps what was typed.
    controller->dialogTableView()->reloadData();
    kit->settle();
    ASSERT_TRUE(card->entryElements());
    // Four members, one for each key of the set; members made again and appended on the reload
    // would give eight.
    EXPECT_EQ(card->entryElements()->size(), 4u);
    EXPECT_EQ(card->dataDict()["expiration_month"], "07");
    // The reload may have given the row another cell, so the old pointer is not used again.
    cell = cellAt<KLVPaymentCreditCardCell>(0);
    EXPECT_EQ(cell->textFieldsForEntryElementKeys().at("expiration_month")->text(), "07");

    // A number that fails its check makes the row invalid.
    auto number = std::dynamic_pointer_cast<QEntryElement>(card->entryElements()->front());
    // The Luhn sum of `kNumber` is 50, a multiple of ten. Raising the last digit from 6 to 7 makes
    // it 51, so only the check digit is wrong and the length stays right.
    number->setTextValue(std::string("4000056655665557"));
    EXPECT_FALSE(card->isValidInput());

    // The wipe has to reach both places that hold the number: the element's dictionary and the
    // value inside the member.
    card->wipeCardData();
    EXPECT_EQ(card->dataDict(), json::object());
    EXPECT_FALSE(number->textValue());
    EXPECT_EQ(results["credit_card"]["number"], kNumber) << "the results' copy went too";
}

TEST_F(CardEntryWindowTest, ReturnMovesTheFocusAfter50msAndEndsEditingOnTheLastMember) {
    auto card = paymentElement(paymentCardSetJson());
    show({card});
    auto* cell = cellAt<KLVPaymentCreditCardCell>(0);
    ASSERT_TRUE(cell);
    // This refers to the cell's own map, so it is good only as long as the cell lives; the test
    // neither reloads nor calls `show` again.
    const auto& fields = cell->textFieldsForEntryElementKeys();
    struct Step {
        const char* key;
        const char* typed;
        const char* next;
    };
    // Each `next` is the key of the following step, so the loop can begin by asserting that the
    // focus really arrived. A null `next` marks the last member.
    const Step steps[] = {{"number", kNumber, "expiration_month"},
                          {"expiration_month", "3", "expiration_year"},
                          {"expiration_year", "30", "cvv"},
                          {"cvv", "123", nullptr}};
    ASSERT_TRUE(kit->click(*fields.at("number")));
    for (const auto& step : steps) {
        SCOPED_TRACE(step.key);
        ASSERT_EQ(firstResponder(), fields.at(step.key).get());
        ASSERT_TRUE(kit->type(step.typed));
        ASSERT_TRUE(kit->key("Return"));
        kit->settle();
        // On the last member the editing must have ended as soon as the window settles, with no
        // time advanced.
        if (!step.next) {
            EXPECT_EQ(firstResponder(), nullptr) << "Return on the last member kept editing";
            continue;
        }
        // The two looks fall on either side of the 50 ms delay: at 30 ms the old field must still
        // have the focus, at 60 ms the next one must have it.
        kit->advance(30ms);
        EXPECT_EQ(firstResponder(), fields.at(step.key).get()) << "moved before 50 ms";
        kit->advance(30ms);
        EXPECT_EQ(firstResponder(), fields.at(step.next).get());
    }
    // Values are stored as typed: the month stays "3" and is not padded to "03".
    EXPECT_EQ(card->dataDict(), json({{"number", kNumber},
                                      {"expiration_month", "3"},
                                      {"expiration_year", "30"},
                                      {"cvv", "123"}}));
}

// Brand pictures: one carried in the record, others only by address on a loopback HTTPS server
// whose certificate is the only one trusted.
class BrandImageWindowTest : public CardEntryWindowTest {
protected:
    // The server must run before its certificate file and origin are used, and the picture source
    // must be set before a cell is shown. A failed `ASSERT_TRUE` here keeps the test body from
    // running.
    void SetUp() override {
        CardEntryWindowTest::SetUp();
        ASSERT_TRUE(server.start());
        images.emplace(dir.path() / "images", platform::HttpsClient(platform::HttpsTrust{
                                                  server.certificateFile(), {}, {}}));
        // The cell class gets a plain pointer into `images`. The base `TearDown` sets it back to
        // null before the member is destroyed.
        KLVCreditCardCell::setBrandImageSource(&*images);
        // The delays keep a picture on its way long enough for the test to see the empty view
        // after "5" and to delete the "3" before its picture arrives.
        server.setRules(json::array({
            {{"path", "/mc.png"}, {"delay", 1}, {"base64", pngBase64(ui::Color::rgb(0, 0, 1))}},
            {{"path", "/amex.png"}, {"delay", 2}, {"base64", pngBase64(ui::Color::rgb(0, 1, 0))}},
            {{"path", "/broken.png"}, {"status", 404}, {"body", "gone"}},
        }));
    }
    void TearDown() override {
        // Transfers are waited for while the window still exists, since it is the window's
        // `runUntil` that drives the waiting and the base `TearDown` closes it.
        kit->runUntil([] { return platform::HttpsClient::transfersInFlight() == 0; });
        CardEntryWindowTest::TearDown();
    }

    // Both scales name the same address, so the request counts don't depend on the scale of the
    // window. The origin is known only after the server has started.
    json accessory(const std::string& regex, const std::string& path) const {
        std::string address = server.origin() + path;
        return {{"regex", regex}, {"image_multi_res", {{"1x", address}, {"2x", address}}}};
    }
    size_t requestsFor(const std::string& path) const {
        size_t count = 0;
        for (const auto& request : server.requests()) {
            // The comparison adds 0 or 1, and a request recorded without a path counts as "" and
            // does not throw.
            count += request.value("path", "") == path;
        }
        return count;
    }

    // Declared before `images` so that it is destroyed after it: the folder outlives the manager
    // that keeps pictures in it.
    platform::test::TempDir dir;
    httpsdouble::HttpsDouble server;
    std::optional<ZUDResourceManager> images;
};

TEST_F(BrandImageWindowTest, TheBrandFollowsTheTypedNumberAndOnlyACurrentDownloadShows) {
    json set = paymentCardSetJson();
    // The first digit picks the rule. Only "^4" carries its picture; the other three have to be
    // downloaded. The test uses the indexes below: 2 is "^3" with `/amex.png`, 3 is "^6" with
    // `/broken.png`.
    set["fields"]["number"]["accessories"] =
        json::array({{{"regex", "^4"}, {"image_data", pngBase64(ui::Color::rgb(1, 0, 0))}},
                     accessory("^5", "/mc.png"),
                     accessory("^3", "/amex.png"),
                     accessory("^6", "/broken.png")});
    auto card = paymentElement(set);
    // These show whether a download has arrived regardless of what the view displays, which the
    // stale and failed cases need.
    auto accessories = card->fieldSet()->fieldForKey("number")->accessories();
    show({card});
    auto* cell = cellAt<KLVPaymentCreditCardCell>(0);
    ASSERT_TRUE(cell);
    auto& brand = cell->ccNumberImageView();
    ASSERT_TRUE(kit->click(*cell->textFieldsForEntryElementKeys().at("number")));
    // Deletes a single character, so it replaces the whole text only while the field holds one
    // digit. An `ASSERT_TRUE` that fails in here leaves the lambda, not the test.
    auto retype = [&](const char* text) {
        ASSERT_TRUE(kit->key("BackSpace"));
        ASSERT_TRUE(kit->type(text));
        kit->settle();
    };
    // The server saw the request and its answer reached the main queue.
    auto answered = [&](const std::string& path, size_t requests) {
        return kit->runUntil([&] {
            // The count is compared exactly, so an extra request makes the wait fail just as a
            // missing one does. The in-flight check keeps it from ending when the request is known
            // but its answer is not.
            return requestsFor(path) == requests && platform::HttpsClient::transfersInFlight() == 0;
        });
    };

    ASSERT_TRUE(kit->type("4"));
    kit->settle();
    EXPECT_EQ(shownColour(brand), "255,0,0") << "carried picture not shown";

    retype("5");
    // The view must be emptied when the number stops matching "^4", not when the new picture
    // comes, or a card would show the wrong brand during the download.
    EXPECT_FALSE(brand.image()) << "the other brand stayed while this one loads";
    ASSERT_TRUE(kit->runUntil([&] { return brand.image() != nullptr; }));
    EXPECT_EQ(shownColour(brand), "0,0,255");

    // Stale: the text changed while the picture was on its way.
    retype("3");
    // The field is empty when the picture arrives. The wait below therefore watches the accessory:
    // the view is expected to stay blank, so waiting for it would never succeed.
    ASSERT_TRUE(kit->key("BackSpace"));
    ASSERT_TRUE(kit->runUntil([&] { return accessories[2]->image() != nullptr; }));
    kit->settle();
    EXPECT_FALSE(brand.image()) << "a stale picture was shown";
    // Typed directly, without `retype`, because the field is already empty. The count of 1 below
    // proves that this second "3" used the kept picture.
    ASSERT_TRUE(kit->type("3"));
    kit->settle();
    EXPECT_EQ(shownColour(brand), "0,255,0") << "the kept picture not shown at once";
    EXPECT_EQ(requestsFor("/amex.png"), 1u);

    // Failed: nothing shown, and the next matching keystroke asks again.
    retype("6");
    ASSERT_TRUE(answered("/broken.png", 1));
    kit->settle();
    EXPECT_FALSE(brand.image());
    EXPECT_FALSE(accessories[3]->image());
    // Deleting and retyping the same digit makes the number match again. The accessory kept no
    // picture after the 404, so the count must go from 1 to 2.
    retype("6");
    EXPECT_TRUE(answered("/broken.png", 2));
    kit->settle();
    EXPECT_FALSE(brand.image());
}

TEST_F(CardEntryWindowTest, FramesFollowTheLayoutTableAndTheTabletCapsThePaymentRow) {
    struct Case {
        const char* name;
        ui::Size window;
        bool tablet;
    };
    for (const Case& c : {Case{"phone", {320, 480}, false}, Case{"tablet", {1024, 768}, true}}) {
        SCOPED_TRACE(c.name);
        kit.reset();
        open(c.window);
        // The window size decides the idiom, and the idiom decides the cap and the minimum widths
        // below. Stopping here keeps a wrong idiom from showing up as many wrong frames.
        ASSERT_EQ(kit->window().profile().idiom == ui::Idiom::Pad, c.tablet);
        show({paymentElement(paymentCardSetJson()), signupElement(signupCardSetJson())});
        auto* pay = cellAt<KLVPaymentCreditCardCell>(0);
        auto* signup = cellAt<KLVSignupCreditCardCell>(1);
        ASSERT_TRUE(pay && signup);
        // `x` and `w` are the left edge and width inside 20 pt margins. A content view 320 wide
        // gives x = 20 and w = 280, so the number field is 230 wide. One 1024 wide is capped at
        // 400 and centred: x = 312 + 20 = 332, w = 360, and the code field starts at 332 + 360 -
        // 150 = 542.
        double width = pay->contentView().bounds().width();
        double used = c.tablet ? std::min(width, 400.0) : width;
        double x = (width - used) / 2 + 20, w = used - 40;
        const auto& f = pay->textFieldsForEntryElementKeys();
        EXPECT_EQ(f.at("number")->frame(), ui::Rect(x, 25, w - 50, 30));
        EXPECT_EQ(pay->ccNumberImageView().frame(), ui::Rect(x + w - 45, 25, 45, 30));
        EXPECT_EQ(f.at("expiration_month")->frame(), ui::Rect(x, 80, 50, 30));
        EXPECT_EQ(f.at("expiration_year")->frame(), ui::Rect(x + 60, 80, 50, 30));
        EXPECT_EQ(f.at("cvv")->frame(), ui::Rect(x + w - 150, 80, 100, 30));
        EXPECT_EQ(pay->labelsForEntryElementKeys().at("expiration_month")->frame(),
                  ui::Rect(x + 5, 60, 110, 20));
        EXPECT_EQ(pay->labelsForEntryElementKeys().at("cvv")->frame(),
                  ui::Rect(x + w - 145, 60, 90, 20));

        // The signup row is not capped; its expiry and code fields are at least 100 (150) wide.
        double sx = 20, sw = signup->contentView().bounds().width() - 40, n = sw - 50;
        const auto& g = signup->textFieldsForEntryElementKeys();
        EXPECT_EQ(g.at("name")->frame(), ui::Rect(sx, 25, sw, 30));
        EXPECT_EQ(g.at("number")->frame(), ui::Rect(sx, 80, n, 30));
        EXPECT_EQ(signup->ccNumberImageView().frame(), ui::Rect(sx + n + 5, 80, 45, 30));
        ui::Rect expiry = g.at("expiration")->frame(), code = g.at("cvv")->frame();
        double minimum = c.tablet ? 150 : 100;
        EXPECT_EQ(expiry.origin, (ui::Point{sx, 135}));
        EXPECT_GE(expiry.width(), minimum);
        // The width is checked as a range. With n = 230 the upper bound is (230 - 25) / 2 = 102.5,
        // so the field lies between 100 and 102.5; `max` keeps the range from turning empty where
        // half the space is below the minimum.
        EXPECT_LE(expiry.width(), std::max(minimum, (n - 25) / 2));
        EXPECT_EQ(code.maxX(), sx + n) << "code field's right edge is not the number's";
        EXPECT_GE(code.width(), minimum);
        // The hint starts 2 pt below the code field, 135 + 30 + 2 = 167. Its extra 50 pt take it
        // to the right edge of the helper picture, which ends at sx + n + 5 + 45.
        EXPECT_EQ(signup->cvvHintLabel().frame(), ui::Rect(code.x(), 167, code.width() + 50, 30));
        EXPECT_EQ(signup->cvvHelperImageView().frame(), ui::Rect(sx + n + 5, 135, 45, 30));
    }
}

// Made by the form builder, as a server form makes them: a set with a "name" member is a signup
// row, 200 pt high; one without is a payment row, 120 pt high; the set's ref is the key.
TEST_F(CardEntryWindowTest, EachCardCellClassHasItsOwnReuseIdentifier) {
    // The builder chooses the element class from the set, so both classes are registered before
    // anything is built.
    KLVSignupCreditCardElement::registerWithFormBuilder();
    KLVPaymentCreditCardElement::registerWithFormBuilder();
    auto build = [](const json& set) {
        return KLVSignupFormBuilder::createElementField(cardSet(set));
    };
    // The casts give null if the builder chose the other class, so the assertion below also checks
    // the choice.
    auto pay = std::dynamic_pointer_cast<KLVPaymentCreditCardElement>(build(paymentCardSetJson()));
    auto signup = std::dynamic_pointer_cast<KLVSignupCreditCardElement>(build(signupCardSetJson()));
    ASSERT_TRUE(pay && signup);
    EXPECT_EQ(pay->height(), 120);
    EXPECT_EQ(signup->height(), 200);
    EXPECT_EQ(pay->key(), std::optional<std::string>("credit_card"));
    EXPECT_EQ(signup->key(), std::optional<std::string>("card"));
    EXPECT_NE(pay->reuseIdentifier(), signup->reuseIdentifier());
    // The two classes alternate, and built elements stand beside ones made by the helpers, so a
    // cell reused for the wrong class would be noticed in either kind.
    show({pay, signup, paymentElement(paymentCardSetJson()), signupElement(signupCardSetJson())});
    // The second pass looks at cells requested after a reload, when earlier ones may be reused.
    // With a shared identifier a payment row could get a signup cell, and `cellAt` would return
    // null.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        EXPECT_TRUE(cellAt<KLVPaymentCreditCardCell>(0));
        EXPECT_TRUE(cellAt<KLVSignupCreditCardCell>(1));
        EXPECT_TRUE(cellAt<KLVPaymentCreditCardCell>(2));
        EXPECT_TRUE(cellAt<KLVSignupCreditCardCell>(3));
        controller->dialogTableView()->reloadData();
        kit->settle();
    }
}

// The holder, number and code fields clear with their buttons, which begin editing as a tap on
// the field would; the expiry is only ever picked.
TEST_F(CardEntryWindowTest, SignupFieldsClearWithTheirButtonsAndTheExpiryHasNone) {
    json set = withDefaults(signupCardSetJson(), {{"name", "Ann Example"}, {"number", "4000"}});
    set["fields"]["number"]["accessories"] =
        json::array({{{"regex", "^4"}, {"image_data", pngBase64(ui::Color::rgb(1, 0, 0))}}});
    auto card = signupElement(set);
    show({card});
    auto* cell = cellAt<KLVSignupCreditCardCell>(0);
    ASSERT_TRUE(cell);
    const auto& fields = cell->textFieldsForEntryElementKeys();
    // The brand comes from the default "4000" alone, before any keystroke, and must be there for
    // its removal to be worth checking further down.
    EXPECT_EQ(shownColour(cell->ccNumberImageView()), "255,0,0");
    EXPECT_EQ(fields.at("expiration")->clearButtonMode(), ui::ClearButtonMode::Never);
    EXPECT_EQ(fields.at("expiration")->clearButton(), nullptr);

    struct Case {
        const char* key;
        const char* typed;
    };
    // The name and number are filled by their defaults, so nothing is typed for them. The code
    // field starts empty, which lets it show that the button is hidden until there is text.
    for (const Case& c : {Case{"name", ""}, Case{"number", ""}, Case{"cvv", "123"}}) {
        SCOPED_TRACE(c.key);
        auto& field = *fields.at(c.key);
        ASSERT_TRUE(field.clearButton());
        if (*c.typed) {
            EXPECT_TRUE(field.clearButton()->isHidden()) << "shown on an empty field";
            ASSERT_TRUE(kit->click(field));
            ASSERT_TRUE(kit->type(c.typed));
        }
        ASSERT_FALSE(field.clearButton()->isHidden());
        ASSERT_TRUE(kit->click(*field.clearButton()));
        // The field had no focus before its button was clicked in the first two cases, so this
        // proves that the button itself begins the editing.
        EXPECT_EQ(firstResponder(), &field);
        EXPECT_EQ(field.text(), "");
        EXPECT_TRUE(field.clearButton()->isHidden());
    }
    EXPECT_FALSE(cell->ccNumberImageView().image()) << "the brand outlived the number";
    // Moves the focus off the code field so that its cleared text is stored too. Cleared members
    // stay in the data as "", while the expiry, never picked, has no key at all.
    ASSERT_TRUE(kit->click(*fields.at("name")));
    kit->settle();
    EXPECT_EQ(card->dataDict(), json({{"name", ""}, {"number", ""}, {"cvv", ""}}));
}

// Return says Next on each member but the last, where it says Done and ends the editing.
TEST_F(CardEntryWindowTest, SignupReturnKeysSayNextUntilTheLastMemberSaysDone) {
    show({signupElement(signupCardSetJson())});
    auto* cell = cellAt<KLVSignupCreditCardCell>(0);
    ASSERT_TRUE(cell);
    const auto& fields = cell->textFieldsForEntryElementKeys();
    struct Step {
        const char* key;
        ui::ReturnKeyType kind;
        const char* next;
    };
    const Step steps[] = {{"name", ui::ReturnKeyType::Next, "number"},
                          {"number", ui::ReturnKeyType::Next, "expiration"},
                          {"expiration", ui::ReturnKeyType::Next, "cvv"},
                          {"cvv", ui::ReturnKeyType::Done, nullptr}};
    ASSERT_TRUE(kit->click(*fields.at("name")));
    for (const auto& step : steps) {
        SCOPED_TRACE(step.key);
        ASSERT_EQ(firstResponder(), fields.at(step.key).get());
        EXPECT_EQ(fields.at(step.key)->returnKeyType(), step.kind);
        // Nothing is typed, so Return must move on from empty fields too, and from the expiry
        // although its value comes from a picker.
        ASSERT_TRUE(kit->key("Return"));
        kit->settle();
        // 60 ms is just past the 50 ms delay of the focus move.
        kit->advance(60ms);
        EXPECT_EQ(firstResponder(), step.next ? fields.at(step.next).get() : nullptr);
    }
}

class SignupPickerWindowTest : public CardEntryWindowTest {
protected:
    void SetUp() override {
        // The base version fixes the clock, which has to happen before the cell exists because the
        // picker's year list starts at the clock's year.
        CardEntryWindowTest::SetUp();
        // An expiry member of the date kind also takes the chosen month's first day.
        json set = signupCardSetJson();
        set["fields"]["expiration"]["type"] = "date";
        card = signupElement(set);
        show({card});
        // The table owns the cell and the cell its fields, so `cell` and `expiry` hold only until
        // the next `show` or reload.
        cell = cellAt<KLVSignupCreditCardCell>(0);
        ASSERT_TRUE(cell);
        expiry = cell->textFieldsForEntryElementKeys().at("expiration").get();
    }
    // Clicks the row `rows` below the middle of a picker column.
    void clickRowsBelow(size_t component, int rows) {
        // The picker must already be on screen, since the click goes to a point in the window.
        // Column 0 holds the months and column 1 the years; a negative `rows` clicks above the
        // middle.
        auto* column = cell->expirationDatePicker().columnForComponent(component);
        ASSERT_TRUE(column);
        // With a null target the bounds are converted to window coordinates, which `clickAt`
        // needs.
        ui::Rect frame = column->convert(column->bounds(), nullptr);
        ASSERT_TRUE(
            kit->clickAt({frame.midX(), frame.midY() + rows * ui::PickerColumn::rowHeight}));
        kit->settle();
    }

    std::shared_ptr<KLVSignupCreditCardElement> card;
    KLVSignupCreditCardCell* cell = nullptr;
    ui::TextField* expiry = nullptr;
};

TEST_F(SignupPickerWindowTest, ChosenRowsShowMonthSlashYearAndStoreYearDashMonth) {
    ASSERT_TRUE(kit->click(*expiry));
    // The picker comes up some time after the click, and a column has no place in the window
    // before that.
    ASSERT_TRUE(kit->runUntil([&] { return cell->expirationDatePicker().window() != nullptr; }));
    auto& picker = cell->expirationDatePicker();
    EXPECT_EQ(picker.columnForComponent(0)->items().front(), "01");
    EXPECT_EQ(picker.columnForComponent(0)->items().back(), "12");
    // Ten years, beginning with the year of the clock set in `SetUp`; another clock changes this
    // list and the cases below.
    EXPECT_EQ(picker.columnForComponent(1)->items(),
              (std::vector<std::string>{"2026", "2027", "2028", "2029", "2030", "2031", "2032",
                                        "2033", "2034", "2035"}));
    struct Case {
        int monthClicks;
        int yearClicks;
        const char* shown;
        const char* stored;
    };
    // Each click brings the row one (or two) below the middle there.
    for (const Case& c : {Case{2, 1, "03/2027", "2027-03"}, Case{2, 1, "05/2028", "2028-05"},
                          Case{-1, -2, "04/2026", "2026-04"}}) {
        SCOPED_TRACE(c.shown);
        clickRowsBelow(0, c.monthClicks);
        clickRowsBelow(1, c.yearClicks);
        EXPECT_EQ(expiry->text(), c.shown);
        EXPECT_EQ(card->dataDict().value("expiration", ""), c.stored);
    }
    // Typing and deleting in the expiry field change nothing.
    ASSERT_TRUE(kit->type("1299"));
    ASSERT_TRUE(kit->key("BackSpace"));
    kit->settle();
    EXPECT_EQ(expiry->text(), "04/2026");
    EXPECT_EQ(card->dataDict().value("expiration", ""), "2026-04");
    // Index 2 is the expiry: the members come in the order name, number, expiration, cvv.
    auto date = std::dynamic_pointer_cast<QDateTimeInlineElement>(card->entryElements()->at(2));
    ASSERT_TRUE(date);
    // A month has no day of its own, so the date value takes the first, 1 April 2026, while the
    // text value keeps just year and month.
    EXPECT_EQ(date->dateValue(), Date(std::chrono::sys_days{std::chrono::year{2026} / 4 / 1}));
    EXPECT_EQ(date->textValue(), std::optional<std::string>("2026-04"));
}

// An open picker already has a row in the middle of each column, but that is no choice by the
// user: without a click on a row, leaving the field must not store the month shown.
TEST_F(SignupPickerWindowTest, APickerClosedUnmovedOrTypedIntoStoresNothing) {
    ASSERT_TRUE(kit->click(*expiry));
    ASSERT_TRUE(kit->runUntil([&] { return cell->expirationDatePicker().window() != nullptr; }));
    ASSERT_TRUE(kit->type("0327"));
    ASSERT_TRUE(kit->key("BackSpace"));
    ASSERT_TRUE(kit->click(*cell->textFieldsForEntryElementKeys().at("name")));
    kit->settle();
    EXPECT_EQ(cell->expirationDatePicker().window(), nullptr) << "the picker stayed up";
    EXPECT_EQ(expiry->text(), "");
    // The key must be missing altogether; an empty string would mean that closing the picker had
    // stored something.
    EXPECT_FALSE(card->dataDict().contains("expiration"));
}

// In the signup row the code member's `default_value` is hint text, not a code: it belongs in the
// hint label, and the field has to start empty. The three showings check that making a cell
// doesn't use up or alter the shared record.
TEST_F(CardEntryWindowTest, TheSecurityCodeHintLivesWithTheElementAndTheRecordStaysAsItCame) {
    json set = signupCardSetJson();
    set["fields"]["cvv"]["accessories"] =
        json::array({{{"image_data", pngBase64(ui::Color::rgb(0, 1, 0))}}});
    auto card = signupElement(set);
    auto record = card->fieldSet();
    show({card});
    struct Showing {
        const char* how;
        // A function and not a pointer, so that each form is shown only when the loop reaches it,
        // right before its checks. A cell fetched earlier would belong to a form that has since
        // been replaced.
        std::function<KLVSignupCreditCardCell*()> cell;
    };
    auto second = signupElement(set);
    // Replaces the field set made from the JSON with the very object the first card uses, so a
    // change made by the first form would show up in the second.
    second->setObject(record);
    const Showing showings[] = {
        {"first cell",
         [&] {
             return cellAt<KLVSignupCreditCardCell>(0);
         }},
        {"re-created cell",
         [&] {
             show({card});
             return cellAt<KLVSignupCreditCardCell>(0);
         }},
        {"second form from the same record",
         [&] {
             show({second});
             return cellAt<KLVSignupCreditCardCell>(0);
         }},
    };
    for (const auto& showing : showings) {
        SCOPED_TRACE(showing.how);
        auto* cell = showing.cell();
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->cvvHintLabel().text(), "The last three digits on the back");
        EXPECT_EQ(shownColour(cell->cvvHelperImageView()), "0,255,0");
        EXPECT_EQ(cell->textFieldsForEntryElementKeys().at("cvv")->text(), "");
    }
    // Had the hint been treated as a default, it would be stored here as if the user had entered
    // it as the code.
    EXPECT_FALSE(card->dataDict().contains("cvv"));
    EXPECT_EQ(record->fieldForKey("cvv")->defaultValue(),
              std::optional<std::string>("The last three digits on the back"));
    // Still one accessory after three showings: the helper picture was neither taken out of the
    // record nor added again.
    EXPECT_EQ(record->fieldForKey("cvv")->accessories().size(), 1u);
}

// Both fields refuse the same letter by the same pattern; only the number field has a text to
// show. The refusal itself must work without a message.
TEST_F(CardEntryWindowTest, ARefusedKeystrokeAlertsOnlyWithADuringTypingMessage) {
    json set = signupCardSetJson();
    set["fields"]["number"]["validation"] = {{"regex_during_typing", "^[0-9]*$"},
                                             {"error_during_typing", "Digits only"}};
    set["fields"]["cvv"]["validation"] = {{"regex_during_typing", "^[0-9]*$"}};
    show({signupElement(set)});
    auto* cell = cellAt<KLVSignupCreditCardCell>(0);
    ASSERT_TRUE(cell);
    struct Case {
        const char* key;
        const char* message;
    };
    for (const Case& c : {Case{"number", "Digits only"}, Case{"cvv", nullptr}}) {
        SCOPED_TRACE(c.key);
        auto& field = *cell->textFieldsForEntryElementKeys().at(c.key);
        ASSERT_TRUE(kit->click(field));
        // The "1" fits the pattern and stays; the "a" would make "1a", which doesn't, so just that
        // keystroke is dropped.
        ASSERT_TRUE(kit->type("1a"));
        kit->settle();
        EXPECT_EQ(field.text(), "1");
        auto* alert = kit->window().currentAlert();
        if (!c.message) {
            EXPECT_EQ(alert, nullptr);
            continue;
        }
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), "Error");
        EXPECT_EQ(alert->message(), c.message);
        // The alert is closed and given a second to go away, since the next case clicks in the
        // same window and expects no alert.
        alert->pressButton(0);
        kit->advance(1s);
    }
}

TEST_F(CardEntryWindowTest, RowsLookAsReviewed) {
    json pay = withDefaults(paymentCardSetJson(), {{"number", "4000123456"},
                                                   {"expiration_month", "03"},
                                                   {"expiration_year", "30"},
                                                   {"cvv", "123"}});
    pay["fields"]["number"]["accessories"] =
        json::array({{{"regex", "^4"}, {"image_data", pngBase64(ui::Color::rgb(0.1, 0.2, 0.6))}}});
    json signup = withDefaults(signupCardSetJson(), {{"name", "Ann Example"}});
    // Both rows share one window of the default size, so changing that size, the row heights or
    // the fonts means new reference pictures. The payment row is drawn filled and with a brand
    // picture, the signup row with only the name filled in.
    show({paymentElement(pay), signupElement(signup)});
    auto* payCell = cellAt<KLVPaymentCreditCardCell>(0);
    auto* signupCell = cellAt<KLVSignupCreditCardCell>(1);
    ASSERT_TRUE(payCell && signupCell);
    EXPECT_TRUE(ui::test::matchesReference(
        kit->snapshotPNG(*payCell), "payment/dialogs/tests/references/payment_card_row.png"));
    EXPECT_TRUE(ui::test::matchesReference(kit->snapshotPNG(*signupCell),
                                           "payment/dialogs/tests/references/signup_card_row.png"));
}

} // namespace
} // namespace payment
