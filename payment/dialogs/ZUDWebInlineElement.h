#pragma once

#include "payment/dialogs/QWebInlineElement.h"

namespace payment {

// Posted (with the element or view as sender) when a page or picture of a signup form wants an
// address opened; the address (a platform::URL) is under the key "url". Nothing in the package
// observes it: an embedding application may open such links itself.
inline constexpr const char* kZUDWebInlineElementNotificationName = "ZUDWebInlineElementOpenURL";
inline constexpr const char* kZUDWebInlineElementNotificationKeyURL = "url";

// The web row the signup form builder makes: a link the page refuses to follow is announced by
// notification instead.
class ZUDWebInlineElement : public QWebInlineElement {
public:
    static std::shared_ptr<ZUDWebInlineElement> initWithUrl(std::string url);
    static std::shared_ptr<ZUDWebInlineElement> initWithHTML(std::string html);
    // Makes the form builder use this element for web fields and information pages.
    static void registerWithFormBuilder();

    bool shouldStartLoad(const platform::NavigationAction& action) override;

    std::string className() const override { return "ZUDWebInlineElement"; }

private:
    ZUDWebInlineElement() = default;
};

} // namespace payment
