/*
 * Loads an address or an HTML string into the page of a table cell, then fits the row's height to
 * the page. Fetching the cell starts the load; the page reports back through the navigation
 * callbacks, which mark the row valid and begin measuring, or count a failure and try again.
 * `loading_` holds off measuring while a load runs, and `measuringSince_` limits how long
 * measuring is repeated. Table, cell and controller are held weakly, so late answers find them
 * gone and stop.
 */
#include "payment/dialogs/QWebInlineElement.h"

#include "payment/NRVUIElements/KLVSharedResources.h"
#include "payment/dialogs/KLVSignupContentLoader.h"
#include "payment/dialogs/QWebInlineCell.h"
#include "payment/forms/QDialogController.h"

#include "platform/dispatch/MainQueue.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/OutsideText.h"
#include "platform/ui/AlertView.h"

#include <cstdio>

namespace payment {

namespace ui = platform::ui;

namespace {

// The merchant's answer to the alert after the last failed load: Retry loads again.
class RetryQuestion final : public ui::AlertViewDelegate {
public:
    explicit RetryQuestion(std::weak_ptr<QWebInlineElement> element)
        : element_(std::move(element)) {}
    // The cancel button (OK) leaves the row as it is. The element is held weakly, so an answer
    // given after the form has closed does nothing.
    void alertViewDidDismissWithButtonIndex(ui::AlertView& alert, long index) override {
        auto element = element_.lock();
        if (element && index != alert.cancelButtonIndex()) {
            element->load();
        }
    }

private:
    std::weak_ptr<QWebInlineElement> element_;
};

bool isWebAddress(const std::optional<platform::URL>& url) {
    if (!url) {
        return false;
    }
    const std::string& scheme = url->scheme();
    return scheme == "https" || scheme == "about";
}

} // namespace

std::shared_ptr<QWebInlineElement> QWebInlineElement::initWithUrl(std::string url) {
    // The constructor is protected, so `std::make_shared` cannot reach it.
    std::shared_ptr<QWebInlineElement> element(new QWebInlineElement());
    element->setSource(std::move(url), std::nullopt);
    return element;
}

std::shared_ptr<QWebInlineElement> QWebInlineElement::initWithHTML(std::string html) {
    std::shared_ptr<QWebInlineElement> element(new QWebInlineElement());
    element->setSource(std::nullopt, std::move(html));
    return element;
}

// Starts no load by itself; that happens when a cell is prepared for the element.
void QWebInlineElement::setSource(std::optional<std::string> url, std::optional<std::string> html) {
    url_ = std::move(url);
    html_ = std::move(html);
    setHeight(initialHeight);
    valid_ = false;
    retryCount_ = 0;
}

// Rows built from HTML all end in "NOURL" and may get each other's cells; the cell then builds a
// new page because its delegate is another element.
std::string QWebInlineElement::reuseIdentifier() const {
    // Rows with different addresses never share a page.
    return className() + (url_ ? *url_ : std::string("NOURL"));
}

std::shared_ptr<ui::TableViewCell>
QWebInlineElement::getCellForTableView(ui::TableView& table, QDialogController* controller) {
    controller_ = controller
                      ? std::dynamic_pointer_cast<QDialogController>(controller->shared_from_this())
                      : nullptr;
    table_ = std::dynamic_pointer_cast<ui::TableView>(table.shared_from_this());
    auto cell =
        std::dynamic_pointer_cast<QWebInlineCell>(table.dequeueReusableCell(reuseIdentifier()));
    if (!cell) {
        cell = ui::make<QWebInlineCell>(reuseIdentifier());
    }
    // Must be set before `prepareForElement`, which calls `load()`; that finds the page through
    // `cell_` and would return without loading.
    cell_ = cell;
    cell->prepareForElement(std::static_pointer_cast<QWebInlineElement>(shared_from_this()),
                            &table);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    return cell;
}

bool QWebInlineElement::isValidInputDuringEntry(bool, bool) const {
    return valid_;
}

// The new validity is stored first, since the controller action may read it. A changed height must
// also be set before the call, so that the table picks it up.
void QWebInlineElement::setValidAndUpdate(bool valid) {
    valid_ = valid;
    handleElementSelected(controller_.lock().get());
    if (auto table = table_.lock()) {
        table->updateRowHeights();
    }
}

// Without a live cell there is no page, and the call does nothing. For an address the text is
// fetched first and handed to the page as HTML, so a failure can come from the fetch or from the
// page; both end in `didFailLoad`.
void QWebInlineElement::load() {
    auto cell = cell_.lock();
    auto page = cell ? cell->webView() : nullptr;
    if (!page) {
        return;
    }
    if (url_) {
        loading_ = true;
        std::weak_ptr<QWebInlineElement> weak =
            std::static_pointer_cast<QWebInlineElement>(shared_from_this());
        std::string url = *url_;
        KLVSignupContentLoader::load(url, [weak, url](const platform::Result<std::string>& page) {
            auto self = weak.lock();
            auto cell = self ? self->cell_.lock() : nullptr;
            // The cell is looked up again because it may have gone away while the address was
            // being fetched.
            if (!cell || !cell->webView()) {
                return;
            }
            if (!page.ok()) {
                self->didFailLoad(page.error());
                return;
            }
            // The page was read through the HTTPS layer; its links resolve against its address.
            self->currentRequest_ = url;
            cell->webView()->loadHTMLString({*page, url});
        });
    } else if (html_) {
        loading_ = true;
        page->loadHTMLString({*html_, std::nullopt});
    }
}

bool QWebInlineElement::shouldStartLoad(const platform::NavigationAction& action) {
    if (action.navigationType == platform::NavigationType::other) {
        // The row's own loads, redirects and frames, but nothing from the disk or other schemes.
        return action.requestURLString.empty() || isWebAddress(action.requestURL);
    }
    // For the other navigation types the address must equal the one last given to the page, and a
    // tapped link is refused even then. A row built from HTML has no `currentRequest_`, so it
    // refuses them all.
    return currentRequest_ && action.requestURLString == *currentRequest_ &&
           action.navigationType != platform::NavigationType::linkClicked;
}

void QWebInlineElement::webViewDecidePolicyForNavigationAction(
    platform::WebView&, const platform::NavigationAction& action, DecisionHandler decide) {
    decide(shouldStartLoad(action) ? platform::NavigationActionPolicy::allow
                                   : platform::NavigationActionPolicy::cancel);
}

void QWebInlineElement::webViewDidStartProvisionalNavigation(platform::WebView&,
                                                             const platform::Navigation&) {
    loading_ = true;
}

// `loading_` has to be cleared before `updateHeigth()`, which returns early while it is set.
// Resetting `measuringSince_` gives the new page the full time limit. The row becomes valid here
// whatever the measuring yields.
void QWebInlineElement::webViewDidFinishNavigation(platform::WebView&,
                                                   const platform::Navigation&) {
    loading_ = false;
    if (auto cell = cell_.lock()) {
        cell->webViewActivityIndicator()->stopAnimating();
    }
    measuringSince_.reset();
    updateHeigth();
    setValidAndUpdate(true);
    retryCount_ = 0;
}

void QWebInlineElement::webViewDidFailNavigation(platform::WebView&, const platform::Navigation&,
                                                 const platform::Error& error) {
    didFailLoad(error);
}

void QWebInlineElement::webViewDidFailProvisionalNavigation(platform::WebView&,
                                                            const platform::Navigation&,
                                                            const platform::Error& error) {
    didFailLoad(error);
}

void QWebInlineElement::didFailLoad(const platform::Error& error) {
    if (platform::isNavigationCancellation(error)) {
        // A refused navigation or a newer load: the row's content is still there.
        return;
    }
    loading_ = false;
    platform::log("QWebInlineElement: loading failed: " +
                  platform::escapedForConsole(error.description));
    // With `maxFailures` at 3, the first and second failures load again at once and the third asks
    // the merchant. The count then returns to zero, so Retry gets three attempts of its own.
    ++retryCount_;
    if (retryCount_ < maxFailures) {
        load();
        return;
    }
    if (auto cell = cell_.lock()) {
        cell->webViewActivityIndicator()->stopAnimating();
    }
    // The row stays invalid: terms that were never shown cannot be accepted.
    retryCount_ = 0;
    showFailureAlert(error);
}

void QWebInlineElement::showFailureAlert(const platform::Error& error) {
    auto question = std::make_shared<RetryQuestion>(
        std::static_pointer_cast<QWebInlineElement>(shared_from_this()));
    // The element keeps the question alive until the next alert replaces it; the question points
    // back weakly, so the two form no cycle.
    alertDelegate_ = question;
    ui::AlertView::create("", error.description, question,
                          KLVSharedLocalizedString(std::string("OK")),
                          {KLVSharedLocalizedString(std::string("QWebInlineElementRetry"))})
        ->show();
}

void QWebInlineElement::updateHeigth() {
    auto cell = cell_.lock();
    if (!cell || !cell->webView() || loading_) {
        return;
    }
    double width = cell->webViewArea()->frame().width();
    // Before the first layout the area has no width, and a height measured then would mean
    // nothing.
    if (width <= 0) {
        return;
    }
    // Set only on the first try, so repeated tries count against the same limit.
    if (!measuringSince_) {
        measuringSince_ = platform::mainQueue().clock().now();
    }
    measureHeight(width);
}

// The caller must have checked that the cell and its page exist. Fixing the body's width first
// makes the text wrap as it will in the row; a width of 320 sends '320.000000px'. The height is
// asked for afterwards.
void QWebInlineElement::measureHeight(double width) {
    auto page = cell_.lock()->webView();
    char script[96];
    std::snprintf(script, sizeof script, "document.body.style.width = '%fpx'", width);
    page->evaluateJavaScript(script, {});
    std::weak_ptr<QWebInlineElement> weak =
        std::static_pointer_cast<QWebInlineElement>(shared_from_this());
    page->evaluateJavaScript("document.body.getBoundingClientRect().height",
                             [weak](platform::Result<nlohmann::json> answer) {
                                 if (auto self = weak.lock()) {
                                     self->heightMeasured(answer);
                                 }
                             });
}

void QWebInlineElement::heightMeasured(const platform::Result<nlohmann::json>& answer) {
    // A failed script or an answer that is not a number counts as zero and leads to another try.
    double measured = answer.ok() && answer.value().is_number() ? answer.value().get<double>() : 0;
    if (measured <= 0) {
        measureAgainLater();
        return;
    }
    measuringSince_.reset();
    // A page 412 high gives a row of 417. If the row already has that height, the table is left
    // alone.
    double rowHeight = measured + heightMargin;
    if (height() != rowHeight) {
        setHeight(rowHeight);
        setValidAndUpdate(true);
    }
}

// Tries again every 100 ms until 3 seconds have passed since the first try. A load that starts in
// between ends the series, because `updateHeigth()` returns while loading; the finished load
// begins a new one.
void QWebInlineElement::measureAgainLater() {
    auto now = platform::mainQueue().clock().now();
    if (measuringSince_ && now - *measuringSince_ >= measureLimit) {
        measuringSince_.reset();
        platform::log("QWebInlineElement: the page reported no height; the row keeps its height");
        return;
    }
    std::weak_ptr<QWebInlineElement> weak =
        std::static_pointer_cast<QWebInlineElement>(shared_from_this());
    platform::mainQueue().after(measureInterval, [weak] {
        if (auto self = weak.lock()) {
            self->updateHeigth();
        }
    });
}

} // namespace payment
