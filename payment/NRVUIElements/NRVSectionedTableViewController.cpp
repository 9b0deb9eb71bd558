/*
 * Serves a table from section records that are fetched in one go from the delegate and kept in
 * sections_. The list is replaced only by reloadDataAndTableView, which viewDidLoad calls for the
 * first fill. The table's callbacks look up their section or row by index on each call and have a
 * neutral answer when there is none. A tap runs the row's block first, then informs the delegate,
 * and last pushes the next screen if nothing stops it. Footers with a font of their own use
 * NRVTableViewFooter, the others the standard footer, and both are measured by the same function.
 */
#include "payment/NRVUIElements/NRVSectionedTableViewController.h"

#include "payment/NRVUIElements/NRVTableViewFooter.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PreferredFont.h"

namespace payment {

using namespace platform::ui;

namespace {

const std::string footerIdentifier = "NRVFooterView";
constexpr double defaultTextPadding = 10;

} // namespace

NRVSectionedTableViewController::~NRVSectionedTableViewController() {
    // The observer is registered in viewDidLoad, so a controller whose view never loaded has none
    // to remove.
    if (textSizeObserver_) {
        platform::NotificationCenter::defaultCenter().removeObserver(*textSizeObserver_);
    }
}

TableView& NRVSectionedTableViewController::tableView() {
    // Called for its effect: loading the view runs loadView, which creates table_.
    view();
    return *table_;
}

void NRVSectionedTableViewController::setDelegate(
    std::weak_ptr<NRVSectionedTableViewControllerDelegate> delegate) {
    delegate_ = std::move(delegate);
    auto d = delegate_.lock();
    // Asked once here, so that configureCell need not ask for each cell. Setting a delegate does
    // not fetch its sections.
    delegateImplementsDidConfigureCell_ = d && d->implementsDidConfigureCell();
}

void NRVSectionedTableViewController::loadView() {
    table_ = make<TableView>();
    // The controller must already be owned by a shared_ptr, since shared_from_this throws
    // otherwise. The cast leads from the base type back to this class.
    auto self = std::dynamic_pointer_cast<NRVSectionedTableViewController>(shared_from_this());
    table_->setDataSource(self);
    table_->setDelegate(self);
    setView(table_);
}

void NRVSectionedTableViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    // The table is not reloaded here because applyFonts does it at the end.
    reloadDataAndTableView(false);
    // A strong capture would let the observer keep the controller alive, and the destructor that
    // removes the observer would then not run.
    std::weak_ptr<ViewController> weak = weak_from_this();
    textSizeObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
        contentSizeCategoryDidChangeNotification, [weak](const platform::Notification&) {
            if (auto self =
                    std::dynamic_pointer_cast<NRVSectionedTableViewController>(weak.lock())) {
                self->applyFonts();
            }
        });
    supportsCustomHeaderFonts_ = true;
    applyFonts();
}

void NRVSectionedTableViewController::applyFonts() {
    tableView().reloadData();
}

void NRVSectionedTableViewController::reloadDataAndTableView(bool reloadTable) {
    auto d = delegate_.lock();
    // Without a delegate the list becomes empty. A caller that passes false has to see to the
    // table's reload itself, or the table goes on with its earlier counts.
    sections_ = d ? d->sectionsForTableViewController(*this)
                  : std::vector<std::shared_ptr<NRVTableViewSection>>{};
    if (reloadTable) {
        tableView().reloadData();
    }
}

std::shared_ptr<NRVTableViewSection>
NRVSectionedTableViewController::sectionAtIndex(size_t index) const {
    return index < sections_.size() ? sections_[index] : nullptr;
}

std::shared_ptr<NRVTableViewSection> NRVSectionedTableViewController::sectionAt(long s) const {
    return s < 0 ? nullptr : sectionAtIndex(static_cast<size_t>(s));
}

std::optional<size_t>
NRVSectionedTableViewController::sectionIndexForSection(const NRVTableViewSection* section) const {
    for (size_t i = 0; section && i < sections_.size(); ++i) {
        if (sections_[i].get() == section) {
            return i;
        }
    }
    return std::nullopt;
}

std::shared_ptr<NRVTableViewRow>
NRVSectionedTableViewController::rowAtIndexPath(IndexPath path) const {
    auto section = sectionAt(path.section);
    if (!section || path.row < 0) {
        return nullptr;
    }
    return section->rowAtIndex(static_cast<size_t>(path.row));
}

std::optional<IndexPath>
NRVSectionedTableViewController::indexPathForRow(const NRVTableViewRow* row) const {
    // Compares addresses, not contents. With sections of two and three rows, the last row is found
    // at section 1, row 2. Each section passed on the way is dereferenced, so the delegate must
    // not hand over null sections.
    for (size_t s = 0; row && s < sections_.size(); ++s) {
        const auto& rows = sections_[s]->rows;
        for (size_t r = 0; r < rows.size(); ++r) {
            if (rows[r].get() == row) {
                return IndexPath::forRow(static_cast<long>(r), static_cast<long>(s));
            }
        }
    }
    return std::nullopt;
}

long NRVSectionedTableViewController::numberOfSectionsInTableView(TableView&) {
    return static_cast<long>(sections_.size());
}

long NRVSectionedTableViewController::tableViewNumberOfRowsInSection(TableView&, long section) {
    auto s = sectionAt(section);
    return s ? static_cast<long>(s->rows.size()) : 0;
}

std::shared_ptr<TableViewCell>
NRVSectionedTableViewController::tableViewCellForRowAtIndexPath(TableView& table, IndexPath path) {
    auto row = rowAtIndexPath(path);
    if (!row) {
        // The table asks only for rows it was told of; a stale count still gets a cell.
        return make<TableViewCell>(TableViewCellStyle::Default, "");
    }
    // Cells are recycled by identifier, so rows that share a cellIdentifier should agree on class
    // and style. A recycled cell comes first, then the row's own factory, then a plain cell if
    // there is no factory or it gave nothing.
    auto cell = table.dequeueReusableCell(row->cellIdentifier);
    if (!cell && row->cellClass) {
        cell = row->cellClass(row->cellStyle, row->cellIdentifier);
    }
    if (!cell) {
        cell = make<TableViewCell>(row->cellStyle, row->cellIdentifier);
    }
    configureCell(*cell, *row, path);
    return cell;
}

void NRVSectionedTableViewController::configureCell(TableViewCell& cell, NRVTableViewRow& row,
                                                    IndexPath path) {
    // Unset values are written too, as empty text or a default colour, because a recycled cell
    // still carries those of its previous row.
    cell.textLabel()->setText(row.title.value_or(""));
    if (cell.detailTextLabel()) {
        cell.detailTextLabel()->setText(row.subTitle.value_or(""));
    }
    cell.textLabel()->setTextColor(row.textColorTitle.value_or(Color::black()));
    if (cell.detailTextLabel()) {
        cell.detailTextLabel()->setTextColor(row.textColorSubTitle.value_or(Color::darkGray()));
    }
    cell.imageView().setImage(row.image);
    cell.setSelectionStyle(row.cellSelectionStyle);
    cell.setAccessoryType(row.accessoryType);
    cell.setAccessoryView(row.accessoryView);
    // The delegate comes last, so that its changes to the cell win over the record.
    auto d = delegate_.lock();
    if (delegateImplementsDidConfigureCell_ && d) {
        d->tableViewControllerDidConfigureCell(*this, cell, row, path);
    }
}

void NRVSectionedTableViewController::tableViewDidSelectRowAtIndexPath(TableView&, IndexPath path) {
    // This shared pointer keeps the row alive even if its block causes the sections to be
    // replaced.
    auto row = rowAtIndexPath(path);
    if (!row) {
        return;
    }
    if (row->selectionBlock) {
        row->selectionBlock(*row);
    }
    // Looked up after the block, which may have changed where the controller sits. The steps below
    // need a navigation controller; without one the block is all that runs.
    NavigationController* nav = navigationController();
    if (!nav) {
        return;
    }
    auto d = delegate_.lock();
    if (d) {
        d->tableViewControllerDidSelectRow(*this, *row, path);
    }
    if (!row->subviewControllerClass) {
        return;
    }
    // Only an explicit false stops the push; true and no answer both let it go on.
    if (d && d->tableViewControllerShouldPresentSubviewControllerForRow(*this, *row, path) ==
                 std::optional<bool>(false)) {
        return;
    }
    auto next = row->subviewControllerClass();
    if (!next) {
        return;
    }
    if (d) {
        // Told before the push, so that the delegate can prepare the new screen.
        d->tableViewControllerWillPresentSubviewController(*this, *next, *row, path);
    }
    nav->pushViewController(next, true);
}

std::optional<std::string>
NRVSectionedTableViewController::tableViewTitleForHeaderInSection(TableView&, long section) {
    auto s = sectionAt(section);
    return s ? s->title : std::nullopt;
}

std::optional<std::string>
NRVSectionedTableViewController::tableViewTitleForFooterInSection(TableView&, long section) {
    auto s = sectionAt(section);
    return s ? s->footerText : std::nullopt;
}

View::Ptr NRVSectionedTableViewController::tableViewViewForFooterInSection(TableView& table,
                                                                           long section) {
    auto s = sectionAt(section);
    // Null leaves the section to the standard footer.
    if (!s || !sectionNeedsCustomFooter(*s)) {
        return nullptr;
    }
    std::shared_ptr<TableViewHeaderFooterView> footer =
        table.dequeueReusableHeaderFooterView(footerIdentifier);
    if (!footer) {
        footer = make<NRVTableViewFooter>(footerIdentifier, footerTextPadding());
    }
    // The font is present here, since sectionNeedsCustomFooter tests for just that. The colour is
    // written even when unset, because a recycled footer may carry another section's.
    footer->textLabel()->setFont(*s->footerFont);
    footer->textLabel()->setTextColor(s->footerTextColor.value_or(Color::black()));
    return footer;
}

void NRVSectionedTableViewController::tableViewWillDisplayFooterView(TableView&, View& view,
                                                                     long section) {
    auto s = sectionAt(section);
    auto* standard = dynamic_cast<TableViewHeaderFooterView*>(&view);
    // Footers with their own font got their colour when they were handed out, so only standard
    // ones with a colour are handled here.
    if (!s || !s->footerTextColor || s->footerFont || !standard || !standard->textLabel()) {
        return;
    }
    standard->textLabel()->setTextColor(*s->footerTextColor);
}

void NRVSectionedTableViewController::tableViewWillDisplayHeaderView(TableView&, View& view,
                                                                     long section) {
    auto s = sectionAt(section);
    auto* header = dynamic_cast<TableViewHeaderFooterView*>(&view);
    if (!s || (!s->headerFont && !s->headerTextColor) || !header || !header->textLabel()) {
        return;
    }
    // An unset font or colour gives the label's own defaults back.
    if (supportsCustomHeaderFonts_) {
        header->textLabel()->setFont(s->headerFont.value_or(Label().font()));
    }
    header->textLabel()->setTextColor(s->headerTextColor.value_or(Label().textColor()));
}

double NRVSectionedTableViewController::tableViewHeightForFooterInSection(TableView& table,
                                                                          long section) {
    auto s = sectionAt(section);
    if (!s || !s->footerText || s->footerText->empty()) {
        return 0;
    }
    // The text is measured in the font it will be shown in; with another font the height would not
    // fit the wrapped lines.
    bool custom = sectionNeedsCustomFooter(*s);
    return NRVTableViewFooter::heightForFooterWithText(
        *s->footerText, custom ? s->footerFont : defaultSystemFooterFont(),
        custom ? TextAlignment::Center : TextAlignment::Left, table.bounds().width(),
        footerTextPadding());
}

double NRVSectionedTableViewController::footerTextPadding() const {
    // Zero means unset and gives 10; a padding of 16 stays 16.
    return headerAndFooterTextPadding_ == 0 ? defaultTextPadding : headerAndFooterTextPadding_;
}

bool NRVSectionedTableViewController::sectionNeedsCustomFooter(
    const NRVTableViewSection& section) const {
    return section.footerFont.has_value();
}

Font NRVSectionedTableViewController::defaultSystemFooterFont() {
    // Asked for at each call and not stored, so that a changed text size can count at the next
    // measurement.
    return preferredFont(FontTextStyle::Footnote);
}

} // namespace payment
