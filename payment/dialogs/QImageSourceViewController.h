#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/ImagePicker.h"
#include "platform/ui/ViewController.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace payment {

// What a tablet shows in the popover at a picture row: one row per picture source. Once a
// source is chosen the rows stay, disabled, for as long as its picker is up.
class QImageSourceViewController : public platform::ui::ViewController {
public:
    using Source = platform::ui::ImagePickerSourceType;
    struct Choice {
        std::string title;
        Source source;
    };
    static constexpr double kRowHeight = 44;
    static constexpr double kWidth = 260;

    QImageSourceViewController(std::vector<Choice> choices, std::function<void(Source)> chosen);

    platform::ui::Size contentSize() const;
    // Null when the source is not offered.
    platform::ui::Button* buttonForSource(Source source) const;
    void setPicking(bool picking);

    void loadView() override;
    void viewDidLayoutSubviews() override;

private:
    std::vector<Choice> choices_;
    std::function<void(Source)> chosen_;
    std::vector<std::shared_ptr<platform::ui::Button>> buttons_;
};

} // namespace payment
