/*
 * Walks a view tree depth first and measures each text it meets against the backdrop behind it,
 * adding one line to a shared list for each text whose ratio falls short. The walk hands the
 * accumulated opacity down to each child, and the check fades the text colour by it before
 * comparing. The lines therefore come out in tree order, parents before their children.
 */
#include "platform/ui/test/ContrastAudit.h"

#include "platform/ui/ColorContrast.h"
#include "platform/ui/Control.h"
#include "platform/ui/Label.h"
#include "platform/ui/PlaceholderColor.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewBackdrop.h"

#include <cstdio>

namespace platform::ui::test {

namespace {

std::string hex(const Color& c) {
    char out[16];
    // Adding 0.5 before the cast rounds to the nearest byte: a channel of 0.5 becomes 128, printed
    // as 80, where truncation would give 127.
    std::snprintf(out, sizeof out, "#%02X%02X%02X", unsigned(c.r * 255 + 0.5),
                  unsigned(c.g * 255 + 0.5), unsigned(c.b * 255 + 0.5));
    return out;
}

class Audit {
public:
    explicit Audit(double minimum) : minimum_(minimum) {}

    // `opacity` is the product of the alphas of the views above `v`: a faded view fades the
    // texts it holds with it.
    void walk(const View& v, double opacity = 1) {
        opacity *= v.alpha();
        if (v.isHidden() || opacity <= 0) {
            return;
        }
        // Returning here drops the whole subtree, so labels inside an inactive control are not
        // measured either.
        if (auto* control = dynamic_cast<const Control*>(&v);
            control && (!control->isEnabled() || !control->isUserInteractionEnabled())) {
            return;
        }
        if (auto* label = dynamic_cast<const Label*>(&v)) {
            check(v, label->text(), label->textColor(), opacity);
        }
        if (auto* field = dynamic_cast<const TextField*>(&v)) {
            // A field's own text is named, never shown: it may be a password.
            bool empty = field->text().empty();
            check(v, empty ? field->placeholder() : std::string("typed text"),
                  empty ? placeholderColorOn(viewBackdrop(*field)) : field->textColor(), opacity);
        }
        for (const auto& sub : v.subviews()) {
            walk(*sub, opacity);
        }
    }

    std::vector<std::string> failures;

private:
    void check(const View& v, const std::string& text, Color color, double opacity) {
        if (text.empty()) {
            return;
        }
        // A colour alpha of 0.8 inside views whose alphas multiply to 0.5 is drawn at 0.4, which
        // pulls it towards the backdrop and lowers the ratio.
        color.a *= opacity;
        Color under = viewBackdrop(v);
        Color drawn = composite(color, under);
        double ratio = contrastRatio(drawn, under);
        if (ratio < minimum_) {
            char line[48];
            std::snprintf(line, sizeof line, " %.2f:1", ratio);
            failures.push_back("\"" + text + "\" " + hex(drawn) + " on " + hex(under) + line);
        }
    }

    double minimum_;
};

} // namespace

std::vector<std::string> unreadableTexts(View& root, double minimum) {
    Audit audit(minimum);
    audit.walk(root);
    return audit.failures;
}

} // namespace platform::ui::test
