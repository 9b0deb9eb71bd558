#pragma once

#include "platform/ui/IndexPath.h"
#include "platform/ui/View.h"

#include <optional>
#include <string>

namespace payment {

// A grid or column position: the section, then the cell's index within it (IndexPath::row).
// None when either number is negative.
std::optional<platform::ui::IndexPath> indexPathForCellIndex(long cellIndex, long section);

// A cell of the grid and column views: a view with a reuse identifier, told when it is handed
// out again, with editing and highlighted flags that subclasses may show.
class NRVGridCellView : public platform::ui::View {
public:
    explicit NRVGridCellView(std::string reuseIdentifier);

    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    virtual void prepareForReuse() {}
    bool editing() const { return editing_; }
    virtual void setEditing(bool e) { editing_ = e; }
    bool highlighted() const { return highlighted_; }
    virtual void setHighlighted(bool h) { highlighted_ = h; }

    void touchesBegan(const platform::ui::Touch& t) override;
    void touchesEnded(const platform::ui::Touch& t) override;
    void touchesCancelled(const platform::ui::Touch& t) override;

private:
    std::string reuseIdentifier_;
    bool editing_ = false;
    bool highlighted_ = false;
};

} // namespace payment
