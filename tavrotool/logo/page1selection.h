// CPage1Selection: the "Select Image" page. The user adds pictures to the
// logo list, removes them, reloads the stored list and marks pictures for
// automatic centring (the row check boxes).
#pragma once

#include "myproperty.h"
#include "process.h"

#include <QString>

class CListCtrlS;
class QLineEdit;
class QPushButton;
class QLabel;
class QGroupBox;

constexpr int IDD_PAGE1_SELECTION = 129;
constexpr int IDC_BITMAP_LIST_LABEL = 1000;
constexpr int IDC_IMAGE_LIST = 1001;
constexpr int IDC_IMAGE_COUNT_LABEL = 1002;
constexpr int IDC_IMAGE_SIZE_LABEL = 1003;
constexpr int IDC_RESET_LIST = 1014;
constexpr int IDC_REMOVE = 1015;
constexpr int IDC_OPEN_FILE = 1016;
constexpr int IDC_IMAGE_TOTAL_SIZE = 1074;
constexpr int IDC_IMAGE_COUNT = 1075;

class CPage1Selection : public CLogoPage {
public:
    CPage1Selection();
    ~CPage1Selection() override;

    BOOL OnSetActive() override;
    BOOL OnKillActive() override;

    void OnItemChangedList();
    void OnColumnClickList(int column);
    void OnOpenFile();
    void OnRemove();
    void OnReset();

    CListCtrlS& List() { return *m_pList; }

    QString m_strCount;
    QString m_strSize;
    CProcess m_Process;
    BOOL m_bSortAscending = FALSE;
    int m_nSortColumn = 0;

protected:
    void OnInitDialog() override;
    BOOL DoDataExchange(BOOL save) override;

private:
    void RebuildRows();
    void RestoreSelection();

    CListCtrlS* m_pList;
    QLabel* m_pListLabel;
    QPushButton* m_btnOpen;
    QPushButton* m_btnRemove;
    QPushButton* m_btnReset;
    QLabel* m_pCountLabel;
    QLabel* m_pSizeLabel;
    QLineEdit* m_edCount;
    QLineEdit* m_edSize;
    QGroupBox* m_pCenterGroup;
};
