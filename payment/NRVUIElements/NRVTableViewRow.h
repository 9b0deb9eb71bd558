#pragma once

#include "platform/ui/Color.h"
#include "platform/ui/Image.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/ViewController.h"

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace payment {

// One row of a sectioned table, described by values instead of data-source code.
class NRVTableViewRow {
public:
    using CellFactory = std::function<std::shared_ptr<platform::ui::TableViewCell>(
        platform::ui::TableViewCellStyle, const std::string& identifier)>;
    using ControllerFactory = std::function<platform::ui::ViewController::Ptr()>;
    using SelectionBlock = std::function<void(NRVTableViewRow& row)>;

    NRVTableViewRow();

    platform::ui::View::Ptr accessoryView;
    platform::ui::TableViewCellAccessoryType accessoryType =
        platform::ui::TableViewCellAccessoryType::None;
    // Makes a new cell of the row's kind; a plain table cell by default.
    CellFactory cellClass;
    std::string cellIdentifier = "NRVTableViewCell";
    platform::ui::TableViewCellSelectionStyle cellSelectionStyle =
        platform::ui::TableViewCellSelectionStyle::Blue;
    platform::ui::TableViewCellStyle cellStyle = platform::ui::TableViewCellStyle::Default;
    platform::ui::Image::Ptr image;
    std::optional<std::string> subTitle;
    std::optional<std::string> title;
    std::optional<platform::ui::Color> textColorTitle;
    std::optional<platform::ui::Color> textColorSubTitle;
    std::any valueTag;
    // The screen pushed when the row is selected, if any.
    ControllerFactory subviewControllerClass;
    SelectionBlock selectionBlock;
};

} // namespace payment
