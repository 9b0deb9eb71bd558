// The form's web row in a real window: invalid until its page has loaded, as high as the page
// plus 5 points, links announced instead of followed, failed loads retried twice and then left
// to the merchant. The scripted engine plays the page in most tests; the last one runs the
// desktop's web engine on a page the back-end double serves over HTTPS.
#include "payment/dialogs/KLVSignupContentLoader.h"
#include "payment/dialogs/QWebInlineCell.h"
#include "payment/dialogs/ZUDWebInlineElement.h"
#include "payment/forms/QDialogController.h"
#include "payment/forms/QRootElement.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/host/testing/FakeWebView.h"
#include "platform/host/testing/KitWindow.h"
#include "platform/host/testing/WebPageProbe.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Window.h"
#include "tools/backend-double/BackendDouble.h"

#include <gtest/gtest.h>

namespace payment {
namespace {

namespace ui = platform::ui;
using platform::NavigationActionPolicy;
using platform::NavigationType;
using platform::seconds;

// Has to match the row's own script to the letter: the scripted page recognises the question by
// it, and the counts compare against it.
const std::string kHeightScript = "document.body.getBoundingClientRect().height";

// The announcements of links that the rows refused.
struct OpenURLRecorder {
    // The vectors are declared before the id, so they are already built when the observer is
    // registered. The callback holds this object's address, and the destructor takes the observer
    // off again.
    OpenURLRecorder()
        : id(platform::NotificationCenter::defaultCenter().addObserver(
              kZUDWebInlineElementNotificationName, [this](const platform::Notification& n) {
                  auto it = n.userInfo.find(kZUDWebInlineElementNotificationKeyURL);
                  auto* url =
                      it == n.userInfo.end() ? nullptr : std::any_cast<platform::URL>(&it->second);
                  // A missing address is recorded as an empty string, so urls and senders grow
                  // together.
                  urls.push_back(url ? url->absoluteString() : "");
                  senders.push_back(n.sender);
              })) {}
    ~OpenURLRecorder() { platform::NotificationCenter::defaultCenter().removeObserver(id); }
    std::vector<std::string> urls;
    std::vector<const void*> senders;
    platform::NotificationCenter::ObserverId id;
};

// show() builds a form with the web row as its one element, and the tests then follow the row's
// height, validity and reported changes. Time is virtual by default, so waits are made by moving
// the clock; the test with the desktop's engine asks for real time instead.
class WebRowWindow : public ::testing::Test {
protected:
    explicit WebRowWindow(
        platform::hosttest::KitWindow::Time time = platform::hosttest::KitWindow::Time::Virtual)
        : kit({320, 568}, time) {}

    void show(const std::shared_ptr<QWebInlineElement>& row) {
        element = row;
        // The name ties the row to the handler set below; the counter in that handler shows how
        // often the row told its form about a change.
        element->setControllerAction(std::string("changed"));
        auto root = std::make_shared<QRootElement>();
        auto section = std::make_shared<QSection>();
        section->addElement(element);
        root->addSection(section);
        controller = std::make_shared<QDialogController>(root);
        controller->setAction("changed", [this](QElement&) { ++actions; });
        kit.setRootViewController(controller);
        kit.settle();
    }
    // Counts the measurements alone, leaving out other scripts such as the one that sets the
    // page's width.
    int heightEvaluations(const platform::FakeWebView& page) const {
        const auto& scripts = page.evaluatedScripts();
        return static_cast<int>(std::count(scripts.begin(), scripts.end(), kHeightScript));
    }
    // Looks the alert up through the key window and gives null when there is none.
    static ui::AlertView* shownAlert() {
        auto* window = ui::Window::keyWindow();
        return window ? window->currentAlert() : nullptr;
    }

    platform::hosttest::KitWindow kit;
    std::shared_ptr<QWebInlineElement> element;
    std::shared_ptr<QDialogController> controller;
    int actions = 0;
};

// The scripted engine is installed in the constructor, before a test can create a web view, and an
// empty factory replaces it afterwards.
class ScriptedWebRow : public WebRowWindow {
protected:
    ScriptedWebRow() { platform::FakeWebView::install(); }
    ~ScriptedWebRow() override { platform::WebView::setFactory({}); }
};

TEST_F(ScriptedWebRow, TheRowIsInvalidUntilLoadedAndTakesTheMeasuredHeightPlusFive) {
    show(ZUDWebInlineElement::initWithHTML("<p>Terms</p>"));
    auto page = platform::FakeWebView::latest();
    ASSERT_TRUE(page);
    EXPECT_FALSE(element->isValidInput()) << "invalid until loaded";
    EXPECT_FALSE(element->isValidInputDuringEntry(true, true));
    ASSERT_EQ(page->loadedHTML().size(), 1u);
    EXPECT_EQ(page->loadedHTML()[0].html, "<p>Terms</p>");
    // Markup handed over as text has no base address.
    EXPECT_FALSE(page->loadedHTML()[0].baseURL);
    EXPECT_EQ(element->height(), 300);

    // The answer refers to this variable, so assigning to it later changes what the page reports.
    // Zero stands for a page that has not been laid out yet.
    double reported = 0;
    page->setScriptAnswers([&](const std::string& script) -> nlohmann::json {
        return script == kHeightScript ? nlohmann::json(reported) : nlohmann::json();
    });
    page->finishDocument();
    EXPECT_TRUE(element->isValidInput());
    EXPECT_EQ(actions, 1) << "the form checks its buttons once the row is valid";
    // The width is set before the first measurement, because the height of a page depends on the
    // width it is laid out in: here the window's 320 points.
    EXPECT_EQ(page->evaluatedScripts().front(), "document.body.style.width = '320.000000px'");

    kit.advance(seconds(0.35));
    // A height of 0 is not accepted as a result, so the row keeps its initial 300 and asks again
    // at short intervals.
    EXPECT_GE(heightEvaluations(*page), 3) << "a page without a height yet is measured again";
    EXPECT_EQ(element->height(), 300);

    reported = 120;
    kit.advance(seconds(0.15));
    // 120 reported by the page plus 5 gives 125.
    EXPECT_EQ(element->height(), 125);
    // The first report came with validity, the second with the new height.
    EXPECT_EQ(actions, 2);
    auto cell = element->cell();
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->frame().height(), 125) << "the table moved the row to its new height";
    int measured = heightEvaluations(*page);
    kit.advance(seconds(1));
    EXPECT_EQ(heightEvaluations(*page), measured) << "a height ends the measuring";

    // Measuring again on request yields 120 once more, so the height stays at 125 and no third
    // report follows.
    element->updateHeigth();
    kit.advance(seconds(0.1));
    EXPECT_EQ(element->height(), 125);
    EXPECT_EQ(actions, 2) << "an unchanged height updates nothing";
}

TEST_F(ScriptedWebRow, MeasuringAPageThatNeverLaysOutStopsWithOneLogLine) {
    static std::vector<std::string> lines;
    lines.clear();
    platform::setLogSink([](std::string_view line) { lines.emplace_back(line); });
    // No script answers are set up here, so the page gives the row no height to work with.
    show(ZUDWebInlineElement::initWithHTML("<p></p>"));
    auto page = platform::FakeWebView::latest();
    page->finishDocument();
    // Goes a second past the limit, so the measuring must have ended by the time the count is
    // taken; five further seconds then have to leave it unchanged.
    kit.advance(QWebInlineElement::measureLimit + seconds(1));
    int measured = heightEvaluations(*page);
    EXPECT_GE(measured, 20);
    kit.advance(seconds(5));
    EXPECT_EQ(heightEvaluations(*page), measured);
    platform::setLogSink(nullptr);
    // Searches for a part of the line, so other log output does not disturb the count, which has
    // to be exactly one.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) {
                                return l.find("reported no height") != std::string::npos;
                            }),
              1);
    EXPECT_EQ(element->height(), 300);
}

TEST_F(ScriptedWebRow, OnlyTheRowsOwnLoadsRunAndRefusedLinksAreAnnounced) {
    OpenURLRecorder announced;
    show(ZUDWebInlineElement::initWithHTML("<a href='https://example.org/terms'>Terms</a>"));
    auto page = platform::FakeWebView::latest();
    struct Case {
        std::string url;
        NavigationType type;
        NavigationActionPolicy policy;
        bool announced;
    };
    // Loads of type "other" are allowed for about:blank and for https. A clicked link, a submitted
    // form and a reload are refused even with an https address, and a file address is refused even
    // as an "other" load. What is refused is announced.
    const std::vector<Case> cases = {
        {"about:blank", NavigationType::other, NavigationActionPolicy::allow, false},
        {"https://example.org/frame", NavigationType::other, NavigationActionPolicy::allow, false},
        {"https://example.org/terms", NavigationType::linkClicked, NavigationActionPolicy::cancel,
         true},
        {"https://example.org/form", NavigationType::formSubmitted, NavigationActionPolicy::cancel,
         true},
        {"https://example.org/again", NavigationType::reload, NavigationActionPolicy::cancel, true},
        {"file:///etc/passwd", NavigationType::other, NavigationActionPolicy::cancel, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        // The addresses start empty for each case, while the senders pile up over the loop and are
        // looked at after it.
        announced.urls.clear();
        EXPECT_EQ(page->navigate(c.url, c.type), c.policy);
        EXPECT_EQ(announced.urls,
                  c.announced ? std::vector<std::string>{c.url} : std::vector<std::string>{});
    }
    ASSERT_FALSE(announced.senders.empty());
    // The sender is the row's element, by which a listener can tell several rows apart.
    EXPECT_EQ(announced.senders.back(), element.get());
}

TEST_F(ScriptedWebRow, TwoFailuresAndASuccessLeaveNoAlertAndResetTheCount) {
    show(QWebInlineElement::initWithHTML("<p>Terms</p>"));
    auto page = platform::FakeWebView::latest();
    platform::Error offline("NSURLErrorDomain", -1009, "The Internet connection appears offline.");
    page->fail(offline, true);
    page->fail(offline, true);
    EXPECT_EQ(element->retryCount(), 2);
    // The first load and one after each of the two failures make 3.
    EXPECT_EQ(page->loadedHTML().size(), 3u) << "each failure loads again";
    page->finishDocument();
    // Gives an alert time to appear, so its absence means something.
    kit.advance(seconds(0.3));
    EXPECT_EQ(shownAlert(), nullptr);
    // The success sets the count back to 0, so a later failure would have all its tries again.
    EXPECT_EQ(element->retryCount(), 0);
    EXPECT_TRUE(element->isValidInput());
}

TEST_F(ScriptedWebRow, ThreeFailedLoadsLeaveTheRowInvalidAndTheAlertOffersARetry) {
    // A file address is never read: each try fails, and the row gives up after the third.
    show(ZUDWebInlineElement::initWithUrl("file:///etc/passwd"));
    auto page = platform::FakeWebView::latest();
    ASSERT_TRUE(kit.runUntil([&] { return shownAlert() != nullptr; }));
    // The refusal happens before the engine is involved: it was given neither markup nor a request
    // in any of the tries.
    EXPECT_TRUE(page->loadedHTML().empty());
    EXPECT_TRUE(page->loadedRequests().empty());
    EXPECT_FALSE(element->isValidInput()) << "terms never shown cannot be accepted";
    EXPECT_EQ(actions, 0);
    auto* alert = shownAlert();
    EXPECT_EQ(alert->title(), "");
    EXPECT_EQ(alert->message(), "Only https addresses are loaded.");
    EXPECT_EQ(alert->buttonTitleAtIndex(alert->cancelButtonIndex()), "OK");
    EXPECT_EQ(alert->buttonTitleAtIndex(alert->firstOtherButtonIndex()), "Retry");

    alert->dismissWithClickedButton(alert->firstOtherButtonIndex(), false);
    kit.advance(seconds(0.3));
    // A second alert shows that Retry started a new round and that this one failed as well; the
    // row must still be invalid after it.
    EXPECT_TRUE(kit.runUntil([&] { return shownAlert() != nullptr; }))
        << "Retry tries three more times";
    EXPECT_FALSE(element->isValidInput());
}

TEST_F(ScriptedWebRow, ACellShowingTheSameElementAgainKeepsItsPageAndDoesNotReload) {
    show(ZUDWebInlineElement::initWithHTML("<p>Terms</p>"));
    // The identifier ends in the address, or in "NOURL" for a row made from markup.
    EXPECT_EQ(element->reuseIdentifier(), "ZUDWebInlineElementNOURL");
    EXPECT_EQ(ZUDWebInlineElement::initWithUrl("https://example.org/terms")->reuseIdentifier(),
              "ZUDWebInlineElementhttps://example.org/terms")
        << "rows of different addresses never share a page";
    auto cell = element->cell();
    ASSERT_TRUE(cell);
    auto page = platform::FakeWebView::latest();
    // Prepares the cell a second time for the element it already shows, as a table does when it
    // reloads. The page object must be the same one, and its count of loads must stay at 1.
    cell->prepareForElement(element, controller->dialogTableView());
    EXPECT_EQ(cell->webView(), page);
    EXPECT_EQ(page->loadedHTML().size(), 1u);
}

// The desktop's engine on a page served by the back-end double over HTTPS.
class RealWebRow : public WebRowWindow {
protected:
    // The engine works at its own pace and does not follow the virtual clock, so this window runs
    // in real time.
    RealWebRow() : WebRowWindow(platform::hosttest::KitWindow::Time::Real) {
        platform::WebKitWebViewEngine::install();
        // A constructor cannot use ASSERT, so the outcome is kept and the test checks it first.
        started = backend.start().ok();
        platform::HttpsTrust trust;
        trust.caFile = backend.authorityFile();
        KLVSignupContentLoader::setClient(platform::HttpsClient(trust));
    }
    ~RealWebRow() override {
        KLVSignupContentLoader::setClient(platform::HttpsClient());
        platform::WebView::setFactory({});
    }
    backenddouble::BackendDouble backend;
    bool started = false;
};

TEST_F(RealWebRow, APageOverHTTPSIsMeasuredAndAClickedLinkIsAnnouncedNotFollowed) {
    ASSERT_TRUE(started);
    // Without body margins the page is exactly as high as its 150 pixel block, and the large type
    // gives the click a link that is easy to hit.
    std::string html = "<!DOCTYPE html><html><body style='margin:0'>"
                       "<div style='height:150px'><a id='link' href='https://example.org/terms' "
                       "style='font-size:30px'>Read the terms</a></div></body></html>";
    backend.setRules(nlohmann::json::array({backenddouble::BackendDouble::bytesRule(
        "/pages/terms.html", std::vector<uint8_t>(html.begin(), html.end()), "text/html")}));
    OpenURLRecorder announced;
    std::string url = backend.origin() + "/pages/terms.html";
    show(ZUDWebInlineElement::initWithUrl(url));
    EXPECT_FALSE(element->isValidInput());

    ASSERT_TRUE(kit.runUntil([&] { return element->height() == 155.0; }))
        << "150 points of page and 5 of margin; height " << element->height().value_or(-1)
        << " valid " << element->isValidInput() << " tries " << element->retryCount();
    EXPECT_TRUE(element->isValidInput());
    auto cell = element->cell();
    platform::hosttest::WebPageProbe page(kit, cell->webView());
    // Computes the row's web area in window coordinates afresh at each call, since the row can
    // still grow and move while the waits below run.
    auto area = [&] {
        return cell->webViewArea()->convert(cell->webViewArea()->bounds(), nullptr);
    };
    // The new height reaches the screen in two stages: the table first resizes the row, then the
    // engine's page follows it. Each is awaited on its own, so the click below is aimed at a page
    // that has come to rest.
    EXPECT_TRUE(kit.runUntil([&] { return area().height() == 155; }));
    ASSERT_TRUE(kit.runUntil([&] { return page.bounds() == area(); }))
        << "the page fills its row in the window";

    auto link = page.centreOf("#link");
    ASSERT_TRUE(link);
    ASSERT_TRUE(kit.clickAt(*link));
    ASSERT_TRUE(kit.runUntil([&] { return !announced.urls.empty(); }));
    EXPECT_EQ(announced.urls, std::vector<std::string>{"https://example.org/terms"});
    // The announcement alone would not rule out a navigation, so the page itself is asked where it
    // is.
    EXPECT_EQ(page.evaluate("location.href"), url) << "the row did not navigate";
}

} // namespace
} // namespace payment
