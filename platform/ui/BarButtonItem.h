#pragma once

#include "platform/ui/Image.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform::ui {

// The numbers are the platform's own; screens name them by number at times.
enum class SystemItem {
    Done = 0,
    Cancel = 1,
    Edit = 2,
    Save = 3,
    Add = 4,
    FlexibleSpace = 5,
    FixedSpace = 6,
    Compose = 7,
    Reply = 8,
    Action = 9,
    Organize = 10,
    Bookmarks = 11,
    Search = 12,
    Refresh = 13,
    Stop = 14,
    Camera = 15,
    Trash = 16,
    Play = 17,
    Pause = 18,
    Rewind = 19,
    FastForward = 20,
    Undo = 21,
    Redo = 22,
};

enum class BarButtonItemStyle { Plain, Bordered, Done };

// A button of a navigation bar or toolbar, as a model; the bar makes the view.
class BarButtonItem {
public:
    using Ptr = std::shared_ptr<BarButtonItem>;
    using Action = std::function<void(BarButtonItem&)>;

    BarButtonItem(SystemItem item, Action action);
    BarButtonItem(std::string title, BarButtonItemStyle style, Action action);
    BarButtonItem(Image::Ptr image, BarButtonItemStyle style, Action action);

    std::optional<SystemItem> systemItem() const { return systemItem_; }
    // The text shown: the title, or the system item's word ("Done", "Cancel", ...); empty for
    // the drawn system items (refresh, add, ...).
    std::string displayTitle() const;
    const std::string& title() const { return title_; }
    void setTitle(std::string t);
    const Image::Ptr& image() const { return image_; }
    BarButtonItemStyle style() const { return style_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool e);
    int tag() const { return tag_; }
    void setTag(int t) { tag_ = t; }

    void setAction(Action action) { action_ = std::move(action); }
    void trigger();

    void setObserver(std::function<void()> observer) { observer_ = std::move(observer); }

private:
    void changed();

    std::optional<SystemItem> systemItem_;
    std::string title_;
    Image::Ptr image_;
    BarButtonItemStyle style_ = BarButtonItemStyle::Plain;
    bool enabled_ = true;
    int tag_ = 0;
    Action action_;
    std::function<void()> observer_;
};

} // namespace platform::ui
