#pragma once

#include "platform/host/WebView.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/WebView.h"

#include <memory>

namespace payment {

class QWebInlineElement;

// The row of a form that shows web content: a page filling the row and a grey spinner in its
// middle while the page loads. The page is made once per element shown in the cell.
class QWebInlineCell : public platform::ui::TableViewCell {
public:
    explicit QWebInlineCell(std::string reuseIdentifier);

    // Builds the page for `element` unless the cell already shows that element's page.
    void prepareForElement(const std::shared_ptr<QWebInlineElement>& element,
                           platform::ui::TableView* table);

    const std::shared_ptr<platform::WebView>& webView() const { return page_; }
    // Where the page sits in the row.
    const std::shared_ptr<platform::ui::WebView>& webViewArea() const { return area_; }
    const std::shared_ptr<platform::ui::ActivityIndicator>& webViewActivityIndicator() const {
        return activity_;
    }

    void layoutSubviews() override;

private:
    std::shared_ptr<platform::WebView> page_;
    std::shared_ptr<platform::ui::WebView> area_;
    std::shared_ptr<platform::ui::ActivityIndicator> activity_;
};

} // namespace payment
