// CLogoListPage: the base of the pages that show the logo list (Select
// Image, Preview Image, Upload Image). It holds the list with its label and
// the count and size texts below it, and what the pages do alike with them:
// the columns and texts when the page is set up, the rows of g_LogoList in
// number order with the selected picture selected again when it is shown,
// sorting by a clicked column (a second click on it reverses the order) and
// following the selected picture in g_nSelImage while the page is the
// active one (or nothing is selected yet).
#pragma once

#include "myproperty.h"

#include <QString>

class CListCtrlS;
class QGridLayout;
class QLabel;
class QLineEdit;

// The controls every list page has.
constexpr int IDC_IMAGE_LIST = 1001;
constexpr int IDC_IMAGE_COUNT_LABEL = 1002;
constexpr int IDC_IMAGE_SIZE_LABEL = 1003;
constexpr int IDC_IMAGE_TOTAL_SIZE = 1074;
constexpr int IDC_IMAGE_COUNT = 1075;

class CLogoListPage : public CLogoPage {
public:
    CListCtrlS& List() { return *m_pList; }

    virtual void OnItemChangedList();
    virtual void OnColumnClickList(int column);

    QString m_strCount;
    QString m_strSize;
    int m_nSortColumn = 0;
    BOOL m_bSortAscending = FALSE;

protected:
    // pageIndex: the page's value of g_nActivePage.
    CLogoListPage(int idd, const QString& caption, int pageIndex);

    // The label "&Bitmap List" (control labelId) and the list it names.
    void CreateList(int labelId);
    // The count and size labels with their read-only edits, in a grid of two
    // rows.
    QGridLayout* CreateCountAndSize();
    // Setting up: the columns (the check box column checkWidth wide), the
    // count and size texts, the sort order, and the Korean labels (the list
    // label koreanListLabel). True when the texts were the zero texts.
    bool InitList(int checkWidth, const QString& koreanListLabel);
    // The rows of g_LogoList in number order, the selected picture selected
    // again, the count and size texts of the list.
    void ShowRows();
    void RebuildRows();
    void RestoreSelection();
    void MarkActive();
    // Shows the count and size texts.
    BOOL DoDataExchange(BOOL save) override;

    CListCtrlS* m_pList = nullptr;
    QLabel* m_pListLabel = nullptr;
    QLabel* m_pCountLabel = nullptr;
    QLabel* m_pSizeLabel = nullptr;
    QLineEdit* m_edCount = nullptr;
    QLineEdit* m_edSize = nullptr;

private:
    int m_nPageIndex;
};
