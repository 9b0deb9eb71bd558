#pragma once

#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>

namespace payment {

// A row of a spinner and a status text, dark (style 0) or light (any other style), built from
// the package's "KLVLoadingStatusView" interface file.
class KLVLoadingStatusView : public platform::ui::View {
public:
    static constexpr const char* kNibName = "KLVLoadingStatusView";

    // The file's first object when it is a loading status view, else null.
    static std::shared_ptr<KLVLoadingStatusView> viewFromDefaultXIB();

    // What the file's builder calls once the outlets are set.
    void awakeFromNib();
    void updateText(const std::string& text);
    void updateStyle(unsigned style);
    unsigned style() const { return style_; }

    std::shared_ptr<platform::ui::Label> labelText() const { return labelText_.lock(); }
    std::shared_ptr<platform::ui::ActivityIndicator> activityIndicator() const {
        return activityIndicator_.lock();
    }

    // The smallest size that holds the spinner and the text; the offered size is ignored.
    platform::ui::Size sizeThatFits(platform::ui::Size available) const override;
    void layoutSubviews() override;

private:
    friend struct LoadingStatusNib;

    unsigned style_ = 0;
    std::weak_ptr<platform::ui::Label> labelText_;
    std::weak_ptr<platform::ui::ActivityIndicator> activityIndicator_;
};

} // namespace payment
