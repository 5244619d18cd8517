// CListCtrlS: the list of the logo pages (report view). Each row may carry
// a check box (control id 1) in column 0; a row's check box belongs to the
// row, so it moves with it when the rows are sorted and goes with it when
// the row is deleted. Cell texts too wide for their column end in "...".
// Sorting compares the texts of one column without regard to case; rows
// with equal texts keep their order.
//
// The logo pages show g_LogoList in it: LoadLogoRows fills the rows, each
// row's item data is its logo number, so a row is found again in the list
// whatever order the rows are shown in.
#pragma once

#include "wintypes.h"

#include <QString>
#include <QTreeWidget>
#include <vector>

class QCheckBox;
class QFontMetrics;

constexpr int IDC_LIST_CHECK = 1; // control id of the row check boxes

class CListCtrlS : public QTreeWidget {
public:
    explicit CListCtrlS(QWidget* parent = nullptr);

    // Rows get check boxes (the Select Image page) or not.
    void SetCheckBoxes(bool on) { m_bCheckBoxes = on; }
    void SetMultiSelect(bool on);

    void InsertColumn(int column, const QString& title, Qt::Alignment align, int width);
    int InsertItem(int row, const QString& text);
    void SetItemText(int row, int column, const QString& text);
    QString GetItemText(int row, int column) const;
    void SetItemData(int row, int data);
    int GetItemData(int row) const;
    void DeleteItem(int row);
    void DeleteAllItems();
    int GetItemCount() const { return topLevelItemCount(); }

    QCheckBox* CheckBox(int row) const;
    bool GetCheck(int row) const;
    void SetCheck(int row, bool checked);

    // Makes row the selected and focused row (without notifications).
    void SelectRow(int row);
    // The selected rows, ascending; the row of the focus (or -1).
    std::vector<int> SelectedRows() const;
    int FocusedRow() const;

    // Sorts the rows by the text of column.
    void SortColumn(int column, BOOL ascending);

    // The text fitted into a column width: unchanged when it fits (with the
    // offset), else its longest prefix of at least one character followed
    // by "..."; empty in a column of 14 pixels or less.
    static QString MakeShortString(const QFontMetrics& fm, const QString& text, int columnWidth, int offset);

private:
    bool m_bCheckBoxes = false;
};

// Rows of g_LogoList: text " ", No., Name and Size; item data the logo
// number. With check boxes, row i is checked when g_anAutoCenter[i + 1] is 1.
void LoadLogoRows(CListCtrlS& list);
// The auto-centre flags of the shown rows into g_anAutoCenter, each at the
// element of its picture's row in g_LogoList.
void SaveAutoCenterFlags(const CListCtrlS& list);
// The row of g_LogoList shown in a list row, and the list row that shows a
// row of g_LogoList (-1 when none).
int LogoListRowOf(const CListCtrlS& list, int row);
int ListRowOfLogo(const CListCtrlS& list, int logoRow);
