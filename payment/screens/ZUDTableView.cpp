/*
 * Builds a table header or footer from a wrapped text and keeps its height fitted. The text
 * becomes a container around a tagged label, is measured by adjustBoundOfEndContainerView and is
 * then installed in the table; setFrame repeats the measuring for both end views. The tag is what
 * ties the steps together: the container's layout and the fitting both find the label through it.
 */
#include "payment/screens/ZUDTableView.h"

#include "platform/ui/Label.h"

#include <algorithm>

namespace payment {

using namespace platform::ui;

namespace {

constexpr double minimumEndViewWidth = 320;
// Holds only until the first fit; a direct caller of wrappedLabelViewWithText gets this height as
// it is.
constexpr double initialEndViewHeight = 100;

// Keeps its label at its bounds less the insets, whatever size the table gives it.
class WrappedLabelContainer : public View {
public:
    WrappedLabelContainer(const Rect& frame, const EdgeInsets& insets)
        : View(frame), insets_(insets) {}

    void layoutSubviews() override {
        if (auto* label = dynamic_cast<Label*>(viewWithTag(ZUDTableView::endLabelTag))) {
            label->setFrame(bounds().inset(insets_));
        }
    }

    EdgeInsets insets_;
};

} // namespace

void disableReadableContentMargins_zud(TableView&) {}

ZUDTableView::ZUDTableView(const Rect& frame, TableViewStyle style) : TableView(frame, style) {
    disableReadableContentMargins_zud(*this);
}

View::Ptr ZUDTableView::setHeaderWithText(const std::string& text, const Font& font,
                                          const Color& color, TextAlignment alignment) {
    auto view = sizedLabelView(text, font, color, alignment);
    setTableHeaderView(view);
    return view;
}

View::Ptr ZUDTableView::setFooterWithText(const std::string& text, const Font& font,
                                          const Color& color, TextAlignment alignment) {
    auto view = sizedLabelView(text, font, color, alignment);
    setTableFooterView(view);
    return view;
}

View::Ptr ZUDTableView::sizedLabelView(const std::string& text, const Font& font,
                                       const Color& color, TextAlignment alignment) {
    auto view = wrappedLabelViewWithText(text, font, color, alignment);
    // The new view is not in the table yet, so the reinstalling at the end of the fit still
    // concerns the previous header and footer.
    adjustBoundOfEndContainerView(view.get());
    return view;
}

View::Ptr ZUDTableView::wrappedLabelViewWithText(const std::string& text, const Font& font,
                                                 const Color& color, TextAlignment alignment) {
    // A table created with a zero frame still gets a container 320 wide, which leaves 300 for the
    // label with the default insets.
    double width = std::max(frame().width(), minimumEndViewWidth);
    auto container =
        make<WrappedLabelContainer>(Rect{0, 0, width, initialEndViewHeight}, insetForEndLabels_);
    container->setBackgroundColor(Color::clear());
    auto label = make<Label>(container->bounds().inset(insetForEndLabels_));
    label->setTag(endLabelTag);
    label->setNumberOfLines(0);
    label->setFont(font);
    label->setTextColor(color);
    label->setTextAlignment(alignment);
    label->setBackgroundColor(Color::clear());
    label->setText(text);
    container->addSubview(label);
    return container;
}

void ZUDTableView::setFrame(const Rect& frame) {
    TableView::setFrame(frame);
    adjustBoundOfEndContainerView(tableFooterView().get());
    adjustBoundOfEndContainerView(tableHeaderView().get());
}

void ZUDTableView::adjustBoundOfEndContainerView(View* view) {
    if (!view) {
        return;
    }
    auto* label = dynamic_cast<Label*>(view->viewWithTag(endLabelTag));
    // A label that carries the tag itself has no container around it to size.
    if (!label || label == view) {
        return;
    }
    const EdgeInsets& in = insetForEndLabels_;
    double width = view->bounds().width();
    // With a width of 320 and insets of 10 the label is measured at 300; if it needs 40, the view
    // becomes 60 high and the label sits at 10, 10.
    double fitted = label->sizeThatFits({width - in.left - in.right, 0}).height;
    view->setBounds({0, 0, width, fitted + in.top + in.bottom});
    label->setFrame(view->bounds().inset(in));
    // The container lays out with its own copy of the insets; left stale, its next layout would
    // move the label back to the old ones.
    if (auto* container = dynamic_cast<WrappedLabelContainer*>(view)) {
        container->insets_ = in;
    }
    // The rows below a header move with its new height.
    setTableHeaderView(tableHeaderView());
    setTableFooterView(tableFooterView());
}

} // namespace payment
