/*
 * Runs the logo tool as the function menu calls it: the five logo pages in a modal property sheet,
 * then a dialog that only empties the logo list rows and returns IDOK without ever showing itself.
 */
#include "bmplogodlg.h"

#include "logolink.h"
#include "logolist.h"
#include "messages.h"
#include "myproperty.h"
#include "page1selection.h"
#include "page2preview.h"
#include "page3upload.h"
#include "page4print.h"
#include "page5setup.h"
#include "ports.h"

CBmpLogoDlg::CBmpLogoDlg(QWidget* parent) : CTavroDialog(parent) {}

int CBmpLogoDlg::DoModal()
{
    OnInitDialog();
    return IDOK;
}

void CBmpLogoDlg::OnInitDialog()
{
    g_LogoList.ClearRows();
}

void AddLogoPages(CMyProperty& sheet)
{
    sheet.AddPage(new CPage1Selection);
    sheet.AddPage(new CPage2Preview);
    sheet.AddPage(new CPage3Upload);
    sheet.AddPage(new CPage4Print);
    sheet.AddPage(new CPage5Setup);
}

void RunLogoTool(QWidget* parent)
{
    {
        // The sheet lives in its own block, so it is destroyed before the port name is reset and
        // the dialog runs.
        CMyProperty sheet(g_strTitle[TITLE_LOGO_SETUP], parent, 0);
        AddLogoPages(sheet);
        sheet.DoModal();
    }
    if (g_bLogoToFile)
        g_Ports.SetPortName(QStringLiteral("FILE"));
    CBmpLogoDlg dlg(parent);
    dlg.DoModal();
}
