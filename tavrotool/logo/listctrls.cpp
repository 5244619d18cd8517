/*
 * Builds the list of the logo pages on a QTreeWidget of flat top-level rows. A delegate shortens
 * cell texts to their column with "...", a custom item sorts case-insensitively, and column 0 may
 * hold a centred check box widget. Each row's item data, the UserRole value of column 0, carries
 * the number from LogoRowNumber. The free functions use that number to map list rows to g_LogoList
 * rows in both directions, so the auto-centre flags in g_anAutoCenter stay with their pictures.
 * LoadLogoRows fills the rows and their checks, which SaveAutoCenterFlags later reads back.
 */
#include "listctrls.h"

#include "logolist.h"
#include "process.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {

// Extra pixels counted beside the text in every column but the first when deciding whether a text
// fits.
constexpr int CELL_OFFSET = 6;

// Sorting compares the texts of the sort column without regard to case.
class CSortItem : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    // Less-than used by sortItems. It compares the texts of the current sort column without regard
    // to case, and uses column 0 while the item is not yet in a tree.
    bool operator<(const QTreeWidgetItem& other) const override
    {
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        return text(column).compare(other.text(column), Qt::CaseInsensitive) < 0;
    }
};

// Cells: shortened to their column (column 0 without offset); a shortened
// text is left-aligned.
class CShortTextDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* opt, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(opt, index);
        // The width measured is the cell's own rect at paint time, so the shortened text depends
        // on the column's current width.
        const int offset = index.column() == 0 ? 0 : CELL_OFFSET;
        const QString text = opt->text;
        const QString shortText = CListCtrlS::MakeShortString(opt->fontMetrics, text, opt->rect.width(), offset);
        // Only a shortened text is forced to the left; a text that fits keeps the alignment its
        // column header was given.
        if (shortText != text)
            opt->displayAlignment = (opt->displayAlignment & ~Qt::AlignHorizontal_Mask) | Qt::AlignLeft;
        opt->displayAlignment = (opt->displayAlignment & ~Qt::AlignVertical_Mask) | Qt::AlignVCenter;
        opt->text = shortText;
        // Qt's own eliding is switched off, so the text shortened here is drawn as given and not
        // cut a second time.
        opt->textElideMode = Qt::ElideNone;
    }
};

} // namespace

CListCtrlS::CListCtrlS(QWidget* parent) : QTreeWidget(parent)
{
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setTextElideMode(Qt::ElideNone);
    setItemDelegate(new CShortTextDelegate(this));
    header()->setSectionsClickable(true);
    header()->setSectionsMovable(false);
    header()->setStretchLastSection(false);
    header()->setSortIndicatorShown(false);
    // A column of width 0 is hidden in it.
    header()->setMinimumSectionSize(0);
    setColumnCount(0);
}

void CListCtrlS::SetMultiSelect(bool on)
{
    setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

void CListCtrlS::InsertColumn(int column, const QString& title, Qt::Alignment align, int width)
{
    // Columns may be inserted out of order: the count grows to reach the highest index, leaving
    // any skipped columns untitled.
    if (columnCount() <= column)
        setColumnCount(column + 1);
    QTreeWidgetItem* head = headerItem();
    head->setText(column, title);
    head->setTextAlignment(column, align | Qt::AlignVCenter);
    header()->setSectionResizeMode(column, QHeaderView::Interactive);
    // A width of 0 or less becomes a zero-width section; the minimum section size of 0 set in the
    // constructor lets it stay at 0.
    setColumnWidth(column, std::max(width, 0));
    if (width <= 0)
        header()->resizeSection(column, 0);
}

int CListCtrlS::InsertItem(int row, const QString& text)
{
    // An out-of-range row is clamped, so -1 inserts at the top and a large row appends. The
    // returned row is where the item actually went.
    row = std::clamp(row, 0, GetItemCount());
    auto* item = new CSortItem();
    // Each cell takes the alignment its column header was given in InsertColumn.
    for (int c = 0; c < columnCount(); ++c)
        item->setTextAlignment(c, Qt::Alignment(headerItem()->textAlignment(c)));
    item->setText(0, text);
    insertTopLevelItem(row, item);
    if (m_bCheckBoxes) {
        // The check box, centred in the cell of column 0.
        auto* holder = new QWidget();
        auto* box = new QCheckBox(holder);
        // CheckBox finds the box again by searching the holder for any QCheckBox child, not by
        // this object name.
        box->setObjectName(QString::number(IDC_LIST_CHECK));
        auto* layout = new QHBoxLayout(holder);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(box, 0, Qt::AlignCenter);
        setItemWidget(item, 0, holder);
    }
    return row;
}

void CListCtrlS::SetItemText(int row, int column, const QString& text)
{
    if (QTreeWidgetItem* item = topLevelItem(row))
        item->setText(column, text);
}

QString CListCtrlS::GetItemText(int row, int column) const
{
    const QTreeWidgetItem* item = topLevelItem(row);
    return item ? item->text(column) : QString();
}

void CListCtrlS::SetItemData(int row, int data)
{
    // The data is kept on column 0 under Qt::UserRole. A missing row is ignored on set and reads
    // as 0 on get.
    if (QTreeWidgetItem* item = topLevelItem(row))
        item->setData(0, Qt::UserRole, data);
}

int CListCtrlS::GetItemData(int row) const
{
    const QTreeWidgetItem* item = topLevelItem(row);
    return item ? item->data(0, Qt::UserRole).toInt() : 0;
}

void CListCtrlS::DeleteItem(int row)
{
    // takeTopLevelItem gives null for a row that does not exist, and deleting null does nothing.
    delete takeTopLevelItem(row);
}

void CListCtrlS::DeleteAllItems()
{
    clear();
}

QCheckBox* CListCtrlS::CheckBox(int row) const
{
    QTreeWidgetItem* item = topLevelItem(row);
    QWidget* holder = item ? itemWidget(item, 0) : nullptr;
    // Null when the row does not exist or was inserted without check boxes. GetCheck then reads
    // false, and SetCheck does nothing.
    return holder ? holder->findChild<QCheckBox*>() : nullptr;
}

bool CListCtrlS::GetCheck(int row) const
{
    const QCheckBox* box = CheckBox(row);
    return box && box->isChecked();
}

void CListCtrlS::SetCheck(int row, bool checked)
{
    if (QCheckBox* box = CheckBox(row))
        box->setChecked(checked);
}

void CListCtrlS::SelectRow(int row)
{
    QTreeWidgetItem* item = topLevelItem(row);
    if (!item)
        return;
    // Both the widget's signals and its selection model's signals are blocked, so the pages get no
    // selection or current-item notification. The widget's earlier block state is restored; the
    // model is simply unblocked.
    const bool blocked = blockSignals(true);
    selectionModel()->blockSignals(true);
    clearSelection();
    item->setSelected(true);
    // NoUpdate moves the current item to the row without changing the selection just made.
    setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
    selectionModel()->blockSignals(false);
    blockSignals(blocked);
    viewport()->update();
}

std::vector<int> CListCtrlS::SelectedRows() const
{
    std::vector<int> rows;
    for (int r = 0; r < GetItemCount(); ++r)
        if (topLevelItem(r)->isSelected())
            rows.push_back(r);
    return rows;
}

int CListCtrlS::FocusedRow() const
{
    QTreeWidgetItem* item = currentItem();
    return item ? indexOfTopLevelItem(item) : -1;
}

void CListCtrlS::SortColumn(int column, BOOL ascending)
{
    if (column < 0 || column >= columnCount())
        return;
    sortItems(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

QString CListCtrlS::MakeShortString(const QFontMetrics& fm, const QString& text, int columnWidth, int offset)
{
    // An empty text, or one that fits, is returned unchanged. For example, a text 80 px wide with
    // offset 6 fits a 90 px column.
    if (text.isEmpty() || fm.horizontalAdvance(text) + offset <= columnWidth)
        return text;
    if (columnWidth <= 14)
        return QString();
    const QString dots = QStringLiteral("...");
    const int dotsWidth = fm.horizontalAdvance(dots);
    // The search starts one character short of the whole text and drops one character at a time
    // until prefix, offset and "..." fit. It stops at one character even if that is still too
    // wide. A one-character text that does not fit gives keep 0, so the max turns it back into 1.
    int keep = static_cast<int>(text.size()) - 1;
    for (; keep > 1; --keep)
        if (fm.horizontalAdvance(text.left(keep)) + offset + dotsWidth <= columnWidth)
            break;
    return text.left(std::max(keep, 1)) + dots;
}

void LoadLogoRows(CListCtrlS& list)
{
    // Signals are blocked while the rows are rebuilt, so the item changes of the refill reach no
    // page.
    const bool blocked = list.blockSignals(true);
    list.DeleteAllItems();
    for (int i = 0; i < g_LogoList.Rows(); ++i) {
        // Column 0 holds only a space; with check boxes on, its cell carries the box.
        list.InsertItem(i, QStringLiteral(" "));
        list.SetItemText(i, 1, g_LogoList.m_astrNo.at(i));
        list.SetItemText(i, 2, g_LogoList.m_astrName.at(i));
        list.SetItemText(i, 3, g_LogoList.m_astrSize.at(i));
        list.SetItemData(i, LogoRowNumber(i));
        // Row i reads element i + 1, because element 0 holds the profile's key count. The bound
        // keeps the index inside the 256 elements.
        list.SetCheck(i, i + 1 < 256 && g_anAutoCenter[i + 1] == 1);
    }
    list.blockSignals(blocked);
}

int LogoListRowOf(const CListCtrlS& list, int row)
{
    if (row < 0 || row >= list.GetItemCount())
        return -1;
    // The logo number stored in the row is searched for in g_LogoList, because a sorted list no
    // longer shows the rows in g_LogoList's order.
    const int number = list.GetItemData(row);
    for (int r = 0; r < g_LogoList.Rows(); ++r)
        if (LogoRowNumber(r) == number)
            return r;
    return -1;
}

int ListRowOfLogo(const CListCtrlS& list, int logoRow)
{
    const int number = LogoRowNumber(logoRow);
    // A number of 0 or less counts as no logo, so -1 is returned without searching.
    if (number <= 0)
        return -1;
    for (int r = 0; r < list.GetItemCount(); ++r)
        if (list.GetItemData(r) == number)
            return r;
    return -1;
}

void SaveAutoCenterFlags(const CListCtrlS& list)
{
    for (int r = 0; r < list.GetItemCount(); ++r) {
        const int logoRow = LogoListRowOf(list, r);
        // A row not found in g_LogoList, or whose element would lie past index 255, is skipped.
        if (logoRow >= 0 && logoRow + 1 < 256)
            g_anAutoCenter[logoRow + 1] = list.GetCheck(r) ? 1 : 0;
    }
    // Rows past the end of the list hold no picture: a picture added there
    // later starts unmarked.
    for (int r = g_LogoList.Rows(); r + 1 < 256; ++r)
        g_anAutoCenter[r + 1] = 0;
}
