// CBmpLogoDlg: runs after the logo sheet has closed and empties the rows of
// the logo list. It ends at once and is never seen.
#pragma once

#include "tavrodialog.h"

class QWidget;

constexpr int IDD_BMPLOGO = 134;

class CBmpLogoDlg : public CTavroDialog {
public:
    explicit CBmpLogoDlg(QWidget* parent = nullptr);
    // Empties the list rows and ends with IDOK without showing a window.
    int DoModal();

protected:
    void OnInitDialog() override;
};

class CMyProperty;

// The five pages, in their order, added to a sheet.
void AddLogoPages(CMyProperty& sheet);

// The logo tool as the function menu runs it: the five-page sheet, modally,
// then CBmpLogoDlg. With "Print To File" still on when the sheet ends, the
// connection's port name is left at "FILE".
void RunLogoTool(QWidget* parent);
