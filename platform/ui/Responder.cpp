/*
 * Gives touches, text and keys a default route: each is handed to nextResponder until an override
 * handles it or the chain ends. A touch that reaches the end is dropped, while text and keys
 * report false.
 */
#include "platform/ui/Responder.h"

#include "platform/ui/View.h"

namespace platform::ui {

Point Touch::locationIn(const View* view) const {
    return view ? view->convertFromWindow(windowLocation) : windowLocation;
}

void Responder::touchesBegan(const Touch& t) {
    if (auto* next = nextResponder()) {
        next->touchesBegan(t);
    }
}

void Responder::touchesMoved(const Touch& t) {
    if (auto* next = nextResponder()) {
        next->touchesMoved(t);
    }
}

void Responder::touchesEnded(const Touch& t) {
    if (auto* next = nextResponder()) {
        next->touchesEnded(t);
    }
}

void Responder::touchesCancelled(const Touch& t) {
    if (auto* next = nextResponder()) {
        next->touchesCancelled(t);
    }
}

// The answer of the responders further along is passed back unchanged, so a caller learns whether
// any of them took the text.
bool Responder::insertText(const std::string& text) {
    auto* next = nextResponder();
    return next && next->insertText(text);
}

bool Responder::pressKey(Key key) {
    auto* next = nextResponder();
    return next && next->pressKey(key);
}

} // namespace platform::ui
