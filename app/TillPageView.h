#pragma once

#include "platform/ui/WebView.h"

// Where the till page sits. Whatever the app lays over the page (the message of a failed load)
// takes the page's whole area, also when the window changes size.
class TillPageView : public platform::ui::WebView {
public:
    void layoutSubviews() override {
        for (const auto& view : subviews()) {
            view->setFrame(bounds());
        }
    }
};
