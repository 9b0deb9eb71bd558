/*
 * Turns test steps into touches, text and keys sent to the host's window, and reports each outcome
 * as an assertion result that says what went wrong. After sending input it runs the host's pending
 * work, so a caller sees the effects as soon as a step returns. The alert steps are built on the
 * plain ones: they look up the panel in front, scroll the wanted button into view, then tap it
 * like any other view. Searches and taps lay the tree out first, because both depend on current
 * frames and subviews.
 */
#include "platform/ui/test/Driver.h"

#include "platform/ui/AlertController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"

namespace platform::ui::test {

namespace {

// Accepts null because a hit test that finds no view is reported through here too.
std::string describe(const View* v) {
    if (!v) {
        return "nothing";
    }
    std::string name = typeid(*v).name();
    if (auto* l = dynamic_cast<const Label*>(v)) {
        name += " \"" + l->text() + "\"";
    } else if (auto* b = dynamic_cast<const Button*>(v)) {
        name += " \"" + b->currentTitle() + "\"";
    }
    return name + " tag " + std::to_string(v->tag());
}

void collect(View& v, const By& by, std::vector<View*>& out) {
    // A hidden view ends the descent, so its visible children are not found either.
    if (v.isHidden()) {
        return;
    }
    if (by.matches(v)) {
        out.push_back(&v);
    }
    // Iterates over a copy of the child list, so a matcher, which gets a mutable view, can change
    // the tree without invalidating the loop.
    for (auto& sub : std::vector<View::Ptr>(v.subviews())) {
        collect(*sub, by, out);
    }
}

} // namespace

By By::tag(int t) {
    return {[t](View& v) {
        return v.tag() == t;
    }};
}

By By::label(const std::string& a11y) {
    // The string is captured by copy because the matcher outlives this call and its argument.
    return {[a11y](View& v) {
        return v.accessibilityLabel() == a11y;
    }};
}

By By::text(const std::string& text) {
    return {[text](View& v) {
        if (auto* l = dynamic_cast<Label*>(&v)) {
            return l->text() == text;
        }
        if (auto* b = dynamic_cast<Button*>(&v)) {
            return b->currentTitle() == text;
        }
        if (auto* f = dynamic_cast<TextField*>(&v)) {
            return f->text() == text;
        }
        return false;
    }};
}

::testing::AssertionResult Driver::tap(View& view) {
    Window& w = host_.window();
    // The tap point comes from the view's bounds, so stale layout would aim at the wrong place.
    w.layoutTree();
    if (view.window() != &w) {
        return ::testing::AssertionFailure() << describe(&view) << " is not in the window";
    }
    Point p = view.convert(view.bounds().center(), nullptr);
    View* hit = w.hitTest(p);
    // A hit on a descendant counts, since the middle of a control may be covered by its own label.
    // A view lying over the target makes the step fail before any touch is sent.
    if (!hit || !hit->isDescendantOf(&view)) {
        return ::testing::AssertionFailure() << "tap on " << describe(&view) << " at (" << p.x
                                             << ", " << p.y << ") hit " << describe(hit);
    }
    return tapAt(p);
}

::testing::AssertionResult Driver::tapAt(Point p) {
    bool taken = host_.window().tapAt(p);
    host_.runPending();
    if (!taken) {
        return ::testing::AssertionFailure()
               << "no view took the tap at (" << p.x << ", " << p.y << ")";
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult Driver::pan(Point from, Point to, int steps) {
    Window& w = host_.window();
    if (!w.sendTouch(TouchPhase::Began, from)) {
        return ::testing::AssertionFailure()
               << "no view took the touch at (" << from.x << ", " << from.y << ")";
    }
    // Starts at 1 because the Began phase already stands at `from`. From y 300 to y 100 in 10
    // steps, the first move goes to 280 and the last to 100 exactly. With zero steps the loop is
    // skipped and the touch just ends at `to`.
    for (int i = 1; i <= steps; ++i) {
        double t = static_cast<double>(i) / steps;
        w.sendTouch(TouchPhase::Moved,
                    {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
        host_.runPending();
    }
    w.sendTouch(TouchPhase::Ended, to);
    host_.runPending();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult Driver::typeText(const std::string& text) {
    Window& w = host_.window();
    if (!w.firstResponder()) {
        return ::testing::AssertionFailure() << "nothing takes the keys";
    }
    size_t i = 0;
    while (i < text.size()) {
        size_t n = 1;
        // Bytes of the form 10xxxxxx continue a UTF-8 character, so they stay with their lead
        // byte: the two bytes C3 A9 go out as one piece, never as two broken halves.
        while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) {
            ++n;
        }
        w.sendText(text.substr(i, n));
        host_.runPending();
        i += n;
    }
    // Success means every character was sent; what the field made of them shows in its text.
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult Driver::pressKey(Key key) {
    bool taken = host_.window().sendKey(key);
    host_.runPending();
    if (!taken) {
        return ::testing::AssertionFailure() << "nothing took the key";
    }
    return ::testing::AssertionSuccess();
}

AlertPanel* Driver::visibleAlert() {
    Window& w = host_.window();
    w.layoutTree();
    if (AlertView* a = w.currentAlert()) {
        return &a->panel();
    }
    // No alert view is up, so follow the chain of presented controllers from the root. Each later
    // match replaces the earlier one, which leaves the front-most alert controller, or null when
    // there is none.
    AlertPanel* found = nullptr;
    for (ViewController* vc = w.rootViewController().get(); vc;
         vc = vc->presentedViewController().get()) {
        if (auto* ac = dynamic_cast<AlertController*>(vc)) {
            found = &ac->panel();
        }
    }
    return found;
}

::testing::AssertionResult Driver::pressAlertButton(const std::string& title) {
    AlertPanel* panel = visibleAlert();
    if (!panel) {
        return ::testing::AssertionFailure() << "no alert is shown";
    }
    auto index = panel->indexOfButton(title);
    if (!index) {
        auto result = ::testing::AssertionFailure();
        result << "alert \"" << panel->title() << "\" has no button \"" << title << "\"; it has";
        for (auto& t : panel->buttonTitles()) {
            result << " \"" << t << "\"";
        }
        return result;
    }
    // In a long list the button may be clipped out of sight, and the tap's hit test would then
    // miss it.
    panel->scrollToButton(*index);
    return tap(*panel->button(*index));
}

::testing::AssertionResult Driver::pressAlertButton(size_t index) {
    AlertPanel* panel = visibleAlert();
    if (!panel) {
        return ::testing::AssertionFailure() << "no alert is shown";
    }
    if (!panel->button(index)) {
        return ::testing::AssertionFailure()
               << "alert \"" << panel->title() << "\" has no button " << index;
    }
    panel->scrollToButton(index);
    return tap(*panel->button(index));
}

::testing::AssertionResult Driver::typeInAlertField(size_t index, const std::string& text) {
    AlertPanel* panel = visibleAlert();
    if (!panel || index >= panel->textFields().size()) {
        return ::testing::AssertionFailure() << "no shown alert has text field " << index;
    }
    // The tap gives this field the keys; without it the text would go to whichever view had them
    // before.
    auto result = tap(*panel->textFields()[index]);
    if (!result) {
        return result;
    }
    return typeText(text);
}

View* Driver::find(View& root, const By& by) {
    auto all = findAll(root, by);
    // The last match is the front-most one, and when a view and its descendant both match, the
    // descendant wins.
    return all.empty() ? nullptr : all.back();
}

std::vector<View*> Driver::findAll(View& root, const By& by) {
    host_.window().layoutTree();
    std::vector<View*> out;
    collect(root, by, out);
    return out;
}

} // namespace platform::ui::test
