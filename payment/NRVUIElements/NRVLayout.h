#pragma once

#include "platform/ui/Font.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

#include <vector>

namespace payment {

// The rectangle moved by the left and top insets and shrunk by both pairs.
platform::ui::Rect NRVCGRectInsetWithEdgeInset(const platform::ui::Rect& rect,
                                               const platform::ui::EdgeInsets& insets);
// `list` followed by the view and its ancestors up to the root; unchanged for no view.
std::vector<platform::ui::View*> NRVLayoutHierarchyForView(platform::ui::View* view,
                                                           std::vector<platform::ui::View*> list);
// The nearest view in both chains (either view itself counts); null when there is none.
platform::ui::View* NRVLayoutCommonAncestorForViews(platform::ui::View* a, platform::ui::View* b);

// Layout shortcuts: frames from the superview's bounds. The view always spans the width less
// the side insets; vertically it is pinned to whichever edges are asked for (a free edge keeps
// the view's height). Nothing happens without a superview. Call from layoutSubviews to keep
// the rule.
void pinView(platform::ui::View& view, bool toTop, bool toBottom,
             const platform::ui::EdgeInsets& insets);
void fillContainer(platform::ui::View& view, const platform::ui::EdgeInsets& insets);
// Centres the view in the container (both in the container's coordinates when it is the
// superview).
void centerView(platform::ui::View& view, const platform::ui::View& container);

// Sizes the view to fit its content about its unchanged centre.
void sizeToFitMaintainingCenter(platform::ui::View& view);

// The height hidden by status and navigation bars at the top; nothing at the bottom, where this
// platform has no bars over the content.
double topLayoutInset_NRV(const platform::ui::ViewController& vc);
double bottomLayoutInset_NRV(const platform::ui::ViewController& vc);

} // namespace payment
