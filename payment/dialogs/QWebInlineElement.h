#pragma once

#include "payment/forms/QEntryElement.h"

#include "platform/dispatch/Clock.h"
#include "platform/host/WebView.h"

#include <memory>
#include <optional>
#include <string>

namespace payment {

class QWebInlineCell;

// Web content (terms, explanations) as one row of a form whose height follows the page. The
// row counts as invalid until the page has loaded, so buttons that respect validation stay
// disabled until the merchant could read it. Only the row's own loads run: a tapped link, a
// form submission or a reload never navigates it away.
class QWebInlineElement : public QEntryElement, public platform::NavigationDelegate {
public:
    static constexpr double initialHeight = 300;
    // Added to the page's measured height.
    static constexpr double heightMargin = 5;
    static constexpr platform::Duration measureInterval = std::chrono::milliseconds(100);
    // How long a page that reports no height is measured again before giving up.
    static constexpr platform::Duration measureLimit = std::chrono::seconds(3);
    // Failed loads in a row after which the row gives up and asks the merchant.
    static constexpr int maxFailures = 3;

    static std::shared_ptr<QWebInlineElement> initWithUrl(std::string url);
    static std::shared_ptr<QWebInlineElement> initWithHTML(std::string html);

    std::string className() const override { return "QWebInlineElement"; }
    std::string reuseIdentifier() const override;

    const std::optional<std::string>& url() const { return url_; }
    const std::optional<std::string>& html() const { return html_; }
    bool valid() const { return valid_; }
    int retryCount() const { return retryCount_; }
    std::shared_ptr<platform::ui::TableView> tableView() const { return table_.lock(); }
    std::shared_ptr<QWebInlineCell> cell() const { return cell_.lock(); }

    std::shared_ptr<platform::ui::TableViewCell>
    getCellForTableView(platform::ui::TableView& table, QDialogController* controller) override;
    bool isValidInputDuringEntry(bool duringEntry, bool ignoreOptional) const override;

    // Sets `valid`, runs the row's controller action (the form checks its buttons again) and
    // lets the table measure its rows again.
    void setValidAndUpdate(bool valid);
    // Measures the page and resizes the row to it.
    void updateHeigth();
    // Loads the row's content into the cell's page (the address over HTTPS, or the HTML).
    void load();

    // The page's loads.
    virtual bool shouldStartLoad(const platform::NavigationAction& action);
    void webViewDidStartProvisionalNavigation(platform::WebView&,
                                              const platform::Navigation&) override;
    void webViewDidFinishNavigation(platform::WebView&, const platform::Navigation&) override;
    void webViewDidFailNavigation(platform::WebView&, const platform::Navigation&,
                                  const platform::Error& error) override;
    void webViewDidFailProvisionalNavigation(platform::WebView&, const platform::Navigation&,
                                             const platform::Error& error) override;
    void webViewDecidePolicyForNavigationAction(platform::WebView&,
                                                const platform::NavigationAction& action,
                                                DecisionHandler decisionHandler) override;

protected:
    QWebInlineElement() = default;
    // One source: the other is cleared; the row starts at its first height, invalid.
    void setSource(std::optional<std::string> url, std::optional<std::string> html);

private:
    void didFailLoad(const platform::Error& error);
    void showFailureAlert(const platform::Error& error);
    void measureHeight(double width);
    void heightMeasured(const platform::Result<nlohmann::json>& answer);
    void measureAgainLater();

    std::optional<std::string> url_;
    std::optional<std::string> html_;
    bool valid_ = false;
    int retryCount_ = 0;
    bool loading_ = false;
    // The address the page was given, which its own load of it may repeat.
    std::optional<std::string> currentRequest_;
    std::optional<platform::TimePoint> measuringSince_;
    std::weak_ptr<platform::ui::TableView> table_;
    std::weak_ptr<QWebInlineCell> cell_;
    std::weak_ptr<QDialogController> controller_;
    std::shared_ptr<void> alertDelegate_;
};

} // namespace payment
