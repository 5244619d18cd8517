// The sheet, the list control and the Select Image page: removing, sorting,
// reloading, the auto-centre marks, the capacity notice, the selection
// carried between pages, and the sheet run from the function menu.
#include "logosheetrig.h"

#include "bmplogodlg.h"
#include "ini.h"
#include "listctrls.h"
#include "logolist.h"
#include "messages.h"
#include "myproperty.h"
#include "page1selection.h"
#include "page3upload.h"
#include "ports.h"
#include "process.h"
#include "select.h"
#include "tavrotool.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Collects one column's text from every row in display order, trimmed so that padded number texts
// compare as plain "1", "3" and so on.
QStringList Column(const CListCtrlS& list, int column)
{
    QStringList out;
    for (int r = 0; r < list.GetItemCount(); ++r)
        out << list.GetItemText(r, column).trimmed();
    return out;
}

} // namespace

TEST(ListCtrl, ShortStringsFitTheirColumn)
{
    const QFontMetrics fm(QApplication::font());
    const QString text = QStringLiteral("a rather long picture name.png");
    const int full = fm.horizontalAdvance(text);
    // The last argument is a margin added to the text's width: a width of full + 6 is exactly
    // enough, so the text comes back whole.
    EXPECT_EQ(CListCtrlS::MakeShortString(fm, text, full + 6, 6), text);
    EXPECT_EQ(CListCtrlS::MakeShortString(fm, QString(), 5, 6), QString());
    // Half the full width forces a cut. The checks below require the kept part to be a prefix of
    // the text followed by "...", and the result plus its margin to fit the width.
    const QString shortText = CListCtrlS::MakeShortString(fm, text, full / 2, 6);
    EXPECT_TRUE(shortText.endsWith(QStringLiteral("..."))) << shortText.toStdString();
    EXPECT_TRUE(text.startsWith(shortText.chopped(3)));
    EXPECT_LE(fm.horizontalAdvance(shortText) + 6, full / 2);
    // At least one character stays; in 14 pixels or less nothing does.
    EXPECT_EQ(CListCtrlS::MakeShortString(fm, text, 15, 6), QStringLiteral("a..."));
    EXPECT_EQ(CListCtrlS::MakeShortString(fm, text, 14, 0), QString());
    // Texts far beyond any fixed buffer are handled too.
    const QString huge(5000, QLatin1Char('x'));
    EXPECT_TRUE(CListCtrlS::MakeShortString(fm, huge, 200, 6).endsWith(QStringLiteral("...")));
}

TEST(SelectPage, RemovingRowsKeepsTheMarksWithTheirPictures)
{
    LogoRig rig(RigLink::Serial);
    std::vector<std::string> files;
    for (int i = 0; i < 4; ++i)
        files.push_back(rig.Picture("p" + std::to_string(i) + ".png", 16, 8, i));
    rig.List(files);
    // g_anAutoCenter is indexed by row plus one, so index 3 is row 2, which holds p2.png with
    // number 3; row 2's check box shows that mark.
    g_nImageCount = 4;
    g_anAutoCenter[3] = 1; // the third row
    rig.OpenSheet();
    auto* page = rig.Find<CPage1Selection>();
    CListCtrlS& list = page->List();
    ASSERT_EQ(list.GetItemCount(), 4);
    EXPECT_TRUE(list.GetCheck(2));

    // Nothing selected.
    list.clearSelection();
    // With no row selected, the only effect is the no-selection message; nothing is asked or
    // removed.
    page->OnRemove();
    EXPECT_EQ(rig.boxes.Texts(), (std::vector<QString>{Msg(MSG_NO_IMAGE_SELECTED)}));
    rig.boxes.Clear();

    list.topLevelItem(1)->setSelected(true);
    list.topLevelItem(3)->setSelected(true);
    // Rows 1 and 3 go after one confirmation. The number column keeps "1" and "3" because numbers
    // stay with their pictures instead of being renumbered.
    page->OnRemove();
    EXPECT_EQ(rig.boxes.Texts(), (std::vector<QString>{QStringLiteral("Remove selected file?")}));
    EXPECT_EQ(Column(list, 1), (QStringList{"1", "3"}));
    // The removed rows' check boxes are only scheduled for deletion, so deferred deletes are run
    // first to make the count of two cover live boxes only.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(list.findChildren<QCheckBox*>(QStringLiteral("1")).size(), 2);
    // The mark has moved with p2.png from row 2 to row 1.
    EXPECT_FALSE(list.GetCheck(0));
    EXPECT_TRUE(list.GetCheck(1));
    EXPECT_EQ(g_LogoList.Rows(), 2);
    EXPECT_EQ(g_nImageCount, 2);
    // Removing rows also leaves no picture selected (-1).
    EXPECT_EQ(g_nSelImage, -1);
    // The count text is padded to three places, over the 255 limit.
    EXPECT_EQ(FindControl<QLineEdit>(page, IDC_IMAGE_COUNT)->text(), QStringLiteral("  2 / 255"));

    // Leaving the page stores the marks at the rows of their pictures; rows
    // past the end are cleared.
    ASSERT_TRUE(rig.Go(1));
    EXPECT_EQ(g_anAutoCenter[1], 0);
    EXPECT_EQ(g_anAutoCenter[2], 1);
    EXPECT_EQ(g_anAutoCenter[3], 0);

    // The freed numbers go to the next new pictures, lowest first.
    ASSERT_TRUE(rig.Go(0));
    // The chooser replaces the file dialog: it fills the list with two new pictures and returns
    // true. It is reset to nullptr afterwards so that later tests get the dialog again.
    CProcess::SetFileChooser([&](QStringList& out) {
        out << QString::fromStdString(rig.Picture("n1.png", 16, 8)) << QString::fromStdString(rig.Picture("n2.png", 16, 8));
        return true;
    });
    page->OnOpenFile();
    CProcess::SetFileChooser(nullptr);
    // The new rows are appended at the end and take the freed numbers 2 and 4, in that order.
    EXPECT_EQ(Column(list, 1), (QStringList{"1", "3", "2", "4"}));
    EXPECT_FALSE(list.GetCheck(2));
    EXPECT_FALSE(list.GetCheck(3));
}

TEST(SelectPage, HeaderClicksSortAndToggle)
{
    LogoRig rig(RigLink::Serial);
    rig.List({rig.Picture("b.png", 16, 8), rig.Picture("C.png", 16, 8), rig.Picture("a.png", 16, 8)});
    // Index 2 is row 1 plus one, so C.png carries the mark.
    g_anAutoCenter[2] = 1; // C.png
    rig.OpenSheet();
    auto* page = rig.Find<CPage1Selection>();
    CListCtrlS& list = page->List();
    const auto names = [&] { return Column(list, 2); };
    EXPECT_EQ(names(), (QStringList{"b.png", "C.png", "a.png"}));

    // Emitting the header's signal reaches the same sorting as calling the handler directly. The
    // first click on the name column sorts descending without regard to case, so C.png comes
    // before b.png.
    page->List().header()->sectionClicked(2);
    EXPECT_EQ(names(), (QStringList{"C.png", "b.png", "a.png"}));
    EXPECT_TRUE(list.GetCheck(0)); // the mark goes with C.png
    // A second click on the same column reverses the order to ascending.
    page->OnColumnClickList(2);
    EXPECT_EQ(names(), (QStringList{"a.png", "b.png", "C.png"}));
    EXPECT_TRUE(list.GetCheck(2));
    page->OnColumnClickList(1); // another column keeps the direction
    EXPECT_EQ(Column(list, 1), (QStringList{"1", "2", "3"}));
}

TEST(SelectPage, ResetReloadsTheStoredList)
{
    LogoRig rig(RigLink::Serial);
    const std::string one = rig.Picture("one.png", 16, 8);
    const std::string three = rig.Picture("three.png", 16, 8);
    // Three stored keys are written; the second names a file that does not exist.
    AppProfile().WriteProfileString("LOGO", "Logofile1", one.c_str());
    AppProfile().WriteProfileString("LOGO", "Logofile2", rig.dir.file("gone.png").c_str());
    AppProfile().WriteProfileString("LOGO", "Logofile3", three.c_str());
    rig.List({rig.Picture("x.png", 16, 8)});
    rig.OpenSheet();
    auto* page = rig.Find<CPage1Selection>();
    // After its confirmation, reset reloads from the stored keys. The missing file is dropped but
    // its number is not reused, leaving numbers 1 and 3. g_nImageCount is 3, while the count text
    // shows the two rows that loaded.
    page->OnReset();
    EXPECT_EQ(rig.boxes.Texts(), (std::vector<QString>{Msg(MSG_CONFIRM_RESET_LIST)}));
    EXPECT_EQ(Column(page->List(), 1), (QStringList{"1", "3"}));
    EXPECT_EQ(Column(page->List(), 2), (QStringList{"one.png", "three.png"}));
    EXPECT_EQ(g_nImageCount, 3);
    EXPECT_EQ(FindControl<QLineEdit>(page, IDC_IMAGE_COUNT)->text(), QStringLiteral("  2 / 255"));

    // With no stored list the list and its texts are empty.
    AppProfile().WriteProfileString("LOGO", "Logofile1", nullptr);
    // Logofile2 and Logofile3 are still stored, yet nothing loads once Logofile1 is cleared.
    page->OnReset();
    EXPECT_EQ(page->List().GetItemCount(), 0);
    EXPECT_EQ(FindControl<QLineEdit>(page, IDC_IMAGE_COUNT)->text(), QStringLiteral("  0 / 255"));
    // Both the page's field and g_LogoList.m_strSizeText are reset to the zero size text, and the
    // byte total to 0.
    EXPECT_EQ(FindControl<QLineEdit>(page, IDC_IMAGE_TOTAL_SIZE)->text(), QStringLiteral("  0 / 384 KByte"));
    EXPECT_EQ(g_LogoList.m_strSizeText, QStringLiteral("  0 / 384 KByte"));
    EXPECT_EQ(g_nTotalImageBytes, 0);
}

TEST(SelectPage, CapacityNoticeOfModelFive)
{
    for (const char* size : {"129 / 384 KByte", "128 / 384 KByte"}) {
        LogoRig rig(RigLink::Serial, MODEL_TAVRO63);
        rig.List({rig.Picture("a.png", 16, 8)});
        // The size text is set before the sheet opens, so the check made on opening sees it.
        g_LogoList.m_strSizeText = QString::fromLatin1(size);
        rig.OpenSheet();
        // The third character tells the cases apart. "129" is just over the 128 KByte memory and
        // shows the notice; exactly 128 shows nothing.
        if (size[2] == '9')
            EXPECT_EQ(rig.boxes.Texts(),
                      (std::vector<QString>{QStringLiteral("TAVRO63/65 NV graphic memory size is 128Kbytes.")}));
        else
            EXPECT_TRUE(rig.boxes.Texts().empty());
    }
}

TEST(SelectPage, FirstShownListStartsWithTheZeroTexts)
{
    LogoRig rig(RigLink::Serial);
    // The flag cleared marks the sheet as shown for the first time.
    theApp.m_bLogoLoaded = FALSE;
    // A stale total shows that the first show resets it to 0.
    g_nTotalImageBytes = 1234;
    rig.OpenSheet();
    auto* page = rig.Find<CPage1Selection>();
    EXPECT_EQ(FindControl<QLineEdit>(page, IDC_IMAGE_COUNT)->text(), QStringLiteral("  0 / 255"));
    EXPECT_EQ(FindControl<QLineEdit>(page, IDC_IMAGE_TOTAL_SIZE)->text(), QStringLiteral("  0 / 384 KByte"));
    EXPECT_EQ(g_nTotalImageBytes, 0);
    EXPECT_TRUE(theApp.m_bLogoLoaded);
}

TEST(Sheet, SelectionAndActivePageFollowTheUserBetweenPages)
{
    LogoRig rig(RigLink::Serial);
    rig.List({rig.Picture("b.png", 16, 8), rig.Picture("c.png", 16, 8), rig.Picture("a.png", 16, 8)});
    rig.OpenSheet();
    auto* select = rig.Find<CPage1Selection>();
    EXPECT_EQ(g_nActivePage, 0);
    // Sorted by name, the first row shows a.png (logo 3, list row 2).
    select->OnColumnClickList(2);
    select->OnColumnClickList(2);
    CListCtrlS& list = select->List();
    // Making displayed row 0 current stores the row a.png has in g_LogoList (2), not the displayed
    // row.
    list.setCurrentItem(list.topLevelItem(0));
    EXPECT_EQ(g_nSelImage, 2);

    ASSERT_TRUE(rig.Go(rig.IndexOf<CPage3Upload>()));
    // g_nActivePage records the page's index, 2 for the upload page.
    EXPECT_EQ(g_nActivePage, 2);
    CListCtrlS& upload = rig.Find<CPage3Upload>()->List();
    // The upload page selects the same picture, found by the selection carried over rather than by
    // displayed row.
    const auto rows = upload.SelectedRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(upload.GetItemText(rows[0], 2), QStringLiteral("a.png"));
    // The upload page shows the rig's printer and port names.
    EXPECT_EQ(FindControl<QLineEdit>(rig.Find<CPage3Upload>(), IDC_UPLOAD_PRINTER_NAME)->text(), QStringLiteral("TAVRO"));
    EXPECT_EQ(FindControl<QLineEdit>(rig.Find<CPage3Upload>(), IDC_UPLOAD_PORT_NAME)->text(), QStringLiteral("ttyS0"));
}

TEST(Sheet, RunFromTheFunctionMenu)
{
    LogoRig rig(RigLink::Serial);
    const std::string pic = rig.Picture("stored.png", 16, 8);
    AppProfile().WriteProfileString("LOGO", "Logofile1", pic.c_str());
    CSelect menu;
    QString caption;
    QStringList tabs;
    int rowsShown = -1;
    // OnBnClickedLogoDownload blocks in the sheet's modal loop. The zero-delay timer fires inside
    // that loop, when the sheet is the active modal widget.
    QTimer::singleShot(0, [&] {
        auto* sheet = dynamic_cast<CMyProperty*>(QApplication::activeModalWidget());
        // A failed ASSERT here only leaves the lambda; the reject below would then not run.
        ASSERT_NE(sheet, nullptr);
        caption = sheet->windowTitle();
        for (int i = 0; i < sheet->GetPageCount(); ++i)
            tabs << sheet->GetPage(i)->Caption();
        rowsShown = dynamic_cast<CPage1Selection*>(sheet->GetPage(0))->List().GetItemCount();
        // Rejecting the sheet ends the modal loop so that OnBnClickedLogoDownload returns and the
        // checks below can run.
        sheet->reject();
    });
    menu.OnBnClickedLogoDownload();
    EXPECT_EQ(caption, QStringLiteral("TAVROSet : Quilo Image Logo Setup"));
    EXPECT_EQ(tabs.first(), QStringLiteral("Select Image"));
    // One row shows: the picture from the stored Logofile1 key.
    EXPECT_EQ(rowsShown, 1);
    // Running the sheet also sets the ports' function to FUNC_LOGO.
    EXPECT_EQ(g_Ports.m_byFunction, FUNC_LOGO);
    // The rows are emptied when the sheet has closed.
    EXPECT_EQ(g_LogoList.Rows(), 0);
}
