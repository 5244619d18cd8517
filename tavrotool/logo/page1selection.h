// CPage1Selection: the "Select Image" page. The user adds pictures to the
// logo list, removes them, reloads the stored list and marks pictures for
// automatic centring (the row check boxes).
#pragma once

#include "logolistpage.h"
#include "process.h"

#include <QString>

class QPushButton;
class QGroupBox;

constexpr int IDD_PAGE1_SELECTION = 129;
constexpr int IDC_BITMAP_LIST_LABEL = 1000;
constexpr int IDC_RESET_LIST = 1014;
constexpr int IDC_REMOVE = 1015;
constexpr int IDC_OPEN_FILE = 1016;

class CPage1Selection : public CLogoListPage {
public:
    CPage1Selection();
    ~CPage1Selection() override;

    BOOL OnSetActive() override;
    BOOL OnKillActive() override;

    void OnColumnClickList(int column) override;
    void OnOpenFile();
    void OnRemove();
    void OnReset();

    CProcess m_Process;

protected:
    void OnInitDialog() override;

private:
    QPushButton* m_btnOpen;
    QPushButton* m_btnRemove;
    QPushButton* m_btnReset;
    QGroupBox* m_pCenterGroup;
};
