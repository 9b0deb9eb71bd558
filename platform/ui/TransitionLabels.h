#pragma once

#include "platform/ui/Color.h"
#include "platform/ui/Image.h"
#include "platform/ui/View.h"

#include <cairo.h>

#include <memory>
#include <string>
#include <vector>

namespace platform::ui {

// The labels that a cross-dissolve draws once. Mixing the old picture with the new look shows
// a label that keeps its text but moves (say, when the buttons below it change) at both places
// at once. So the labels showing before the changes are kept out of the old picture; one still
// showing the same text afterwards is painted on its own at full strength, gliding from its old
// place to its new one, and any other fades out from its own picture as the old look does.
class TransitionLabels {
public:
    // Notes the labels showing in `root` before the changes, with a picture of each.
    static TransitionLabels noted(View& root, double scale);

    // The noted labels, all kept out of the old picture.
    std::vector<const View*> all() const;
    // The noted labels that still show their text in `root`, uncovered.
    std::vector<const View*> carried(const View& root) const;
    // The labels that did not carry over, at their old places, as the old picture fades.
    void paintLeft(cairo_t* cr, const std::vector<const View*>& carried, double alpha) const;
    // The carried labels, `progress` (0 to 1) of the way from their old places to their new.
    void paintCarried(cairo_t* cr, const View& root, const std::vector<const View*>& carried,
                      double progress, bool offscreen) const;

private:
    struct Noted {
        std::weak_ptr<View> label;
        const View* key;
        std::string text;
        Color color;
        // In `root`'s local coordinates.
        Rect frame;
        Image::Ptr picture;
    };

    std::vector<Noted> noted_;
};

} // namespace platform::ui
