/*
 * Extends the web row so that refused navigations are announced to observers, and registers it as
 * the form builder's web element. The base class asks `shouldStartLoad` for each navigation
 * decision, so the override sees them all.
 */
#include "payment/dialogs/ZUDWebInlineElement.h"

#include "payment/forms/KLVFormElementPlugins.h"

#include "platform/foundation/NotificationCenter.h"

namespace payment {

// Hides the base factory of the same name, which would create a row that posts nothing.
std::shared_ptr<ZUDWebInlineElement> ZUDWebInlineElement::initWithUrl(std::string url) {
    std::shared_ptr<ZUDWebInlineElement> element(new ZUDWebInlineElement());
    element->setSource(std::move(url), std::nullopt);
    return element;
}

std::shared_ptr<ZUDWebInlineElement> ZUDWebInlineElement::initWithHTML(std::string html) {
    std::shared_ptr<ZUDWebInlineElement> element(new ZUDWebInlineElement());
    element->setSource(std::nullopt, std::move(html));
    return element;
}

void ZUDWebInlineElement::registerWithFormBuilder() {
    KLVFormElementPlugins::shared().webElement = [](const std::string& url) -> QElement::Ptr {
        return initWithUrl(url);
    };
}

bool ZUDWebInlineElement::shouldStartLoad(const platform::NavigationAction& action) {
    bool allowed = QWebInlineElement::shouldStartLoad(action);
    // The base decision stands either way. A refused navigation without a parsed address posts
    // nothing, as there is nothing to hand over.
    if (!allowed && action.requestURL) {
        platform::Notification note{kZUDWebInlineElementNotificationName, this, {}};
        note.userInfo[kZUDWebInlineElementNotificationKeyURL] = *action.requestURL;
        platform::NotificationCenter::defaultCenter().post(note);
    }
    return allowed;
}

} // namespace payment
